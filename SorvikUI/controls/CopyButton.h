#pragma once
// A borderless button that copies a text to the clipboard and shows a checkmark in place of its copy
// symbol for a moment (1.5 s on every page).

#include <QToolButton>

#include <chrono>
#include <functional>
#include <optional>

namespace sorvik {

class CopyButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFeedback { 1500 };

    // Runs a call after a delay; the call must not outlive the button. Tests pass a manual one.
    using Delay = std::function<void(std::chrono::milliseconds delay, std::function<void()> call)>;

    CopyButton(const QString &help, const QString &value, QWidget *parent = nullptr,
               std::chrono::milliseconds feedback = kFeedback);

    QString value() const { return m_value; }
    void setValue(const QString &value);
    // The checkmark shows while the value last copied is the current one.
    bool showsCheckmark() const { return m_copiedValue == m_value; }
    void setDelay(Delay delay) { m_delay = std::move(delay); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void copy();
    void refreshIcon();

    QString m_value;
    std::optional<QString> m_copiedValue;
    std::chrono::milliseconds m_feedback;
    Delay m_delay;
};

} // namespace sorvik
