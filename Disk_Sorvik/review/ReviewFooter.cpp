#include "Disk_Sorvik/review/ReviewFooter.h"

#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/TextLabel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvik {

ReviewFooter::ReviewFooter(QDialog *sheet, const Names &names, const QString &noteText, const QString &actionText)
    : bar(new QWidget(sheet))
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    summary = new TextLabel(QString(), TextStyle::body, TextLabel::Tone::secondary, bar);
    summary->setObjectName(names.prefix + QStringLiteral("summary"));
    note = new TextLabel(noteText, TextStyle::callout, TextLabel::Tone::secondary, bar);
    note->setObjectName(names.prefix + names.note);
    texts->addWidget(summary);
    texts->addWidget(note);
    row->addLayout(texts);
    row->addStretch(1);
    auto *cancel = new BorderedButton(QDialog::tr("Cancel"), bar);
    cancel->setObjectName(names.prefix + QStringLiteral("cancel"));
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    action = new ProminentButton(actionText, bar);
    action->setObjectName(names.prefix + names.action);
    // Return in the list must not start a deletion: the action is reached by its button only.
    action->setAutoDefault(false);
    row->addWidget(cancel);
    row->addWidget(action);
}

} // namespace sorvik
