/*
 * Shortens a slash-separated path to fit a pixel width by replacing its leading folders with
 * "...", one folder at a time, keeping the file name whole.
 */
#include "PathShortening.h"

#include <QFontMetrics>
#include <QStringList>

namespace pixadra {

QString ShortenPath(const QString& path, const QFontMetrics& metrics, int width) {
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    if (fits(path)) return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    // A name without any slash comes back unchanged, even when it is too wide.
    if (slash < 0) return path;
    const QString fileName = path.mid(slash + 1);
    const bool absolute = path.startsWith(u'/');
    // SkipEmptyParts drops the empty piece before a leading slash and any piece between doubled
    // slashes.
    QStringList folders = path.left(slash).split(u'/', Qt::SkipEmptyParts);
    const QString lead = absolute ? QStringLiteral("/...") : QStringLiteral("...");
    // "/home/a/b/pic.jpg" is tried as "/.../a/b/pic.jpg", then "/.../b/pic.jpg", then
    // "/.../pic.jpg".
    while (!folders.isEmpty()) {
        folders.removeFirst();
        QString candidate = lead + u'/';
        for (const QString& folder : folders) candidate += folder + u'/';
        candidate += fileName;
        if (fits(candidate)) return candidate;
    }
    // The bare file name is returned when nothing fits, even if it is still too wide.
    return fileName;
}

}  // namespace pixadra
