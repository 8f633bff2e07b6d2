/*
 * Checks the path from a file to what stands for it on screen: its icon key and icon, its preview,
 * its thumbnail and the preview panel. The helpers at the top build PNGs byte by byte, so that a
 * test can plant a thumbnail cache entry with a chosen time and tell by colour which picture the
 * loader returned. The loader and content tests call static functions directly, while the widget
 * and panel tests need the event loop to run before a result shows. Files live in temporary
 * folders, and the cache test also redirects the process's cache folder while it runs.
 */
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/files/PreviewContent.h"
#include "SorvikUI/files/PreviewWindow.h"
#include "SorvikUI/files/QuickLookPanel.h"
#include "SorvikUI/files/Thumbnail.h"
#include "SorvikUI/files/ThumbnailLoader.h"
#include "tests/SorvikUI/KitTest.h"
#include "tests/support/TempDir.h"

#include <QAccessible>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QThreadPool>
#include <QtEndian>

#include <sys/stat.h>

using namespace sorvik;

namespace {

class FilesTest : public test::KitTest
{
};

QString qpath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

// The checksum PNG puts at the end of a chunk, worked out bit by bit: it starts from all ones,
// shifts right and is inverted at the end.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is mixed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its chunk lengths and checksums with the high byte first, whatever the machine's own
// order.
QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A one-colour PNG; with an mtime it carries the thumbnail cache's tag as thumbnailers write it (Qt's
// own writer would split the key at its colon).
void writeImage(const QString &path, QColor color, QSize size, std::optional<qint64> thumbMtime = {})
{
    // Cache entries sit in subfolders that do not exist yet, and opening the file would fail
    // without them. An ASSERT below leaves only this helper; the calling test goes on.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "png"));
    QByteArray png = buffer.data();
    if (thumbMtime) {
        // The zero byte between key and value is added by itself, since a C string literal would
        // end at it.
        const QByteArray body = "tEXtThumb::MTime" + QByteArray(1, '\0') + QByteArray::number(*thumbMtime);
        // The length leaves out the four letters of the chunk type, but the checksum covers them:
        // with a ten-digit time the body is 4 + 12 + 1 + 10 = 27 bytes and the length says 23.
        const QByteArray chunk = bigEndian(quint32(body.size() - 4)) + body + bigEndian(crc32(body));
        // 25 is the header chunk's 4 length, 4 type, 13 data and 4 checksum bytes; PNG requires
        // that chunk to come first.
        png.insert(8 + 25, chunk); // after the signature and the header chunk
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
}

TEST_F(FilesTest, FileIconKeysFollowExtensionAndFileFlag)
{
    // A desktop entry's key keeps the whole path, as each names its own icon. Other files share a
    // key by the lower-cased part after the last dot of the name, so a dot in a parent folder or
    // at the start of the name gives no type, and a folder's dot is ignored.
    const std::vector<std::tuple<QString, bool, QString>> cases {
        { "/usr/share/applications/firefox.desktop", false, "app:/usr/share/applications/firefox.desktop" },
        { "/opt/Editor.DESKTOP", true, "app:/opt/Editor.DESKTOP" },
        { "report.PDF", true, "type:pdf" },
        { "/home/me/archive.tar.gz", true, "type:gz" },
        { "/home/me/Makefile", true, "type:" },
        { "/home/me/.bashrc", true, "type:" },
        { "/home/me/notes.d/readme", true, "type:" },
        { "/home/me/Projects", false, "folder" },
        { "/home/me/photos.2024", false, "folder" },
        { "", true, "type:" },
    };
    for (const auto &[path, isFile, key] : cases)
        EXPECT_EQ(fileIconKey(path, isFile), key) << path.toStdString();
}

TEST_F(FilesTest, FileIconsAreNeverNullAndSharedPerKey)
{
    for (const auto &[path, isFile] : { std::pair { "a.pdf", true },
                                        { "Makefile", true },
                                        { "/tmp", false },
                                        { "x.unknownextension", true },
                                        { "/nowhere/app.desktop", true } })
        EXPECT_FALSE(fileIcon(QLatin1String(path), isFile).isNull()) << path;
    // Both paths give the key "type:pdf", and equal cache keys mean the two icons share one set of
    // data.
    EXPECT_EQ(fileIcon("one.pdf", true).cacheKey(), fileIcon("/other/TWO.PDF", true).cacheKey());

    // A desktop entry shows the icon it names.
    test::TempDir dir;
    const QString png = qpath(dir / "tool.png");
    writeImage(png, Qt::red, QSize(16, 16));
    const auto entry = dir.write("tool.desktop", "[Desktop Entry]\nType=Application\nIcon=" + png.toStdString() + "\n");
    const QImage drawn = fileIcon(qpath(entry), true).pixmap(16, 16).toImage();
    EXPECT_EQ(drawn.pixelColor(8, 8), QColor(Qt::red));
}

TEST_F(FilesTest, PreviewShowsImagesAndSmallTextFilesAndDetailsForEverythingElse)
{
    test::TempDir dir;
    writeImage(qpath(dir / "photo.png"), Qt::blue, QSize(400, 200));
    dir.write("notes.txt", "line one\nline two\n");
    dir.write("control.txt", std::string("text with a bell \x07 in it"));
    dir.write("large.txt", std::string(PreviewContent::kMaxTextBytes + 1, 'a'));
    // The length is passed because the bytes end in a zero, where a plain literal would be cut to
    // five.
    std::string zip("PK\x03\x04\x14\x00", 6);
    zip.append(100, 'z');
    dir.write("archive.zip", zip);
    dir.mkdir("folder");
    // Opening a pipe for reading blocks until something writes to it, so a load that did so would
    // hang the test here.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);

    const std::vector<std::pair<const char *, PreviewContent::Kind>> cases {
        { "photo.png", PreviewContent::Kind::image },     { "notes.txt", PreviewContent::Kind::text },
        { "control.txt", PreviewContent::Kind::details }, { "large.txt", PreviewContent::Kind::details },
        { "archive.zip", PreviewContent::Kind::details }, { "folder", PreviewContent::Kind::details },
        { "pipe", PreviewContent::Kind::details },        { "missing", PreviewContent::Kind::details },
    };
    for (const auto &[name, kind] : cases) {
        const PreviewContent content = PreviewContent::load(qpath(dir / name), 100);
        EXPECT_EQ(content.kind, kind) << name;
        EXPECT_EQ(content.name, QLatin1String(name));
    }
    // The limit of 100 bounds the longer side: 400 x 200 is scaled by a quarter and keeps its
    // shape.
    const PreviewContent image = PreviewContent::load(qpath(dir / "photo.png"), 100);
    EXPECT_EQ(image.image.size(), QSize(100, 50));
    EXPECT_EQ(PreviewContent::load(qpath(dir / "notes.txt"), 100).text, QStringLiteral("line one\nline two\n"));
    EXPECT_TRUE(PreviewContent::load(qpath(dir / "folder"), 100).isFolder);
    EXPECT_EQ(PreviewContent::load(qpath(dir / "large.txt"), 100).size, PreviewContent::kMaxTextBytes + 1);
}

TEST_F(FilesTest, ThumbnailComesFromAFreshCacheEntryElseFromTheImageItself)
{
    test::TempDir cache;
    test::TempDir files;
    // Must come before the first load or cachePath call, so that the user's own thumbnails are
    // neither read nor overwritten.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(qpath(cache.path())));
    const QString photo = qpath(files / "photo.png");
    writeImage(photo, Qt::blue, QSize(300, 300));
    // The tag holds whole seconds, so the file's time is taken in the same unit.
    const qint64 mtime = QFileInfo(photo).lastModified().toSecsSinceEpoch();
    const QString text = qpath(files.write("notes.txt", "hello"));

    EXPECT_EQ(ThumbnailLoader::load(photo, 64).pixelColor(1, 1), QColor(Qt::blue)) << "no cache: the image";
    EXPECT_EQ(ThumbnailLoader::load(photo, 64).size(), QSize(64, 64));
    writeImage(ThumbnailLoader::cachePath(photo, "normal"), Qt::green, QSize(128, 128), mtime);
    EXPECT_EQ(ThumbnailLoader::load(photo, 64).pixelColor(1, 1), QColor(Qt::green)) << "fresh cache entry";
    // The same entry tagged a minute earlier than the photo no longer matches it, and blue shows
    // that the photo itself was read.
    writeImage(ThumbnailLoader::cachePath(photo, "normal"), Qt::green, QSize(128, 128), mtime - 60);
    EXPECT_EQ(ThumbnailLoader::load(photo, 64).pixelColor(1, 1), QColor(Qt::blue)) << "stale cache entry";
    // Text cannot be decoded as an image, so yellow can only come from the cache.
    writeImage(ThumbnailLoader::cachePath(text, "large"), Qt::yellow, QSize(256, 256),
               QFileInfo(text).lastModified().toSecsSinceEpoch());
    EXPECT_EQ(ThumbnailLoader::load(text, 200).pixelColor(1, 1), QColor(Qt::yellow)) << "cache serves any type";
    EXPECT_TRUE(ThumbnailLoader::load(qpath(files.write("other.txt", "x")), 64).isNull());
    EXPECT_TRUE(ThumbnailLoader::load(qpath(files / "missing.png"), 64).isNull());
    qunsetenv("XDG_CACHE_HOME");
}

// Thumbnailers name a cache file by the MD5 of the URI as GLib escapes it; any other spelling misses.
TEST_F(FilesTest, ThumbnailCacheFileIsNamedByTheUriAsThumbnailersEscapeIt)
{
    // The hash changes with a single character, so the escapes need upper-case hex, UTF-8 bytes (ü
    // becomes %C3%BC) and an escaped semicolon, while the marks in the last case stay as they are.
    const std::vector<std::pair<QString, QByteArray>> cases {
        { "/home/me/My Photos/a;b [1].png", "file:///home/me/My%20Photos/a%3Bb%20%5B1%5D.png" },
        { "/home/me/\u00fc#?%{|}^`\"<>.png", "file:///home/me/%C3%BC%23%3F%25%7B%7C%7D%5E%60%22%3C%3E.png" },
        { "/home/me/!$&'()*+,=:@~_-.png", "file:///home/me/!$&'()*+,=:@~_-.png" },
    };
    for (const auto &[path, uri] : cases) {
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
        EXPECT_EQ(QFileInfo(ThumbnailLoader::cachePath(path, "large")).fileName(), md5 + ".png") << uri.toStdString();
    }
}

TEST_F(FilesTest, ThumbnailWidgetLoadsForItsCurrentPathOnly)
{
    test::TempDir files;
    const QString photo = qpath(files / "photo.png");
    writeImage(photo, Qt::blue, QSize(80, 80));
    Thumbnail thumbnail(photo, 32);
    EXPECT_FALSE(thumbnail.hasImage()) << "the icon shows until the image is ready";
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnail.hasImage(); }, 10000));
    thumbnail.setPath(std::nullopt);
    EXPECT_FALSE(thumbnail.hasImage());
    // A path changed before its answer came drops that answer.
    thumbnail.setPath(photo);
    // No events run between the two calls, so the photo's answer cannot have been delivered yet.
    // The text file has no thumbnail, so an image appearing now could only be the photo's.
    thumbnail.setPath(qpath(files.write("notes.txt", "x")));
    // Waiting for the workers and then delivering their posted results gives a late answer its
    // chance to arrive; without both steps the check below could pass merely because nothing had
    // come yet.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(thumbnail.hasImage());
}

TEST_F(FilesTest, ShowingTheSameFileTwiceClosesThePreviewAndAnotherFileSwitchesIt)
{
    test::TempDir dir;
    const QString a = qpath(dir.write("a.txt", "first"));
    const QString b = qpath(dir.write("b.txt", "second"));
    QuickLookPanel panel;
    panel.show(a);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.isVisible(); }, 5000));
    EXPECT_EQ(panel.url(), a);
    // The window shows before its content is loaded, so the kind is read only after loading ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.window()->isLoading(); }, 10000));
    EXPECT_EQ(panel.window()->kind(), PreviewContent::Kind::text);

    panel.toggle(b);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.url(), b);
    EXPECT_EQ(panel.window()->path(), b);

    panel.toggle(b);
    EXPECT_FALSE(panel.isVisible());
    panel.toggle(b);
    EXPECT_TRUE(panel.isVisible());

    // Escape closes it, and a closed preview leaves what screen readers see; the file shown next opens
    // it again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.window()));
    // The panel hides at once but its window is deleted later, so a guarded pointer watches for
    // that before the accessibility tree is searched.
    QPointer<QWidget> closed = panel.window();
    QTest::keyClick(panel.window(), Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 10000));
    QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; i < app->childCount(); ++i)
        EXPECT_NE(app->child(i)->text(QAccessible::Name), QStringLiteral("Preview"));
    // The same file as before Escape opens again: toggle closes only a preview that is showing.
    panel.toggle(b);
    EXPECT_TRUE(panel.isVisible());
}

} // namespace
