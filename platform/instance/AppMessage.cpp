/*
 * Converts a list of links to and from one line of JSON; decoding is strict, so a malformed line
 * gives nothing rather than part of a list.
 */
#include "platform/instance/AppMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sorvik::platform {

QByteArray AppMessage::encode(const QStringList &urls)
{
    const QJsonObject message { { "v", kVersion }, { "urls", QJsonArray::fromStringList(urls) } };
    // Compact JSON has no line breaks and escapes those inside strings, so this line feed is the
    // only one.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> AppMessage::decode(const QByteArray &line)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const auto message = document.object();
    // A missing "v" is undefined and fails the comparison too.
    if (message.value("v") != QJsonValue(kVersion) || !message.value("urls").isArray())
        return std::nullopt;
    QStringList urls;
    for (const auto &url : message.value("urls").toArray()) {
        if (!url.isString())
            return std::nullopt;
        urls.push_back(url.toString());
    }
    return urls;
}

} // namespace sorvik::platform
