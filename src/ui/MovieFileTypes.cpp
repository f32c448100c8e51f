/*
 * Asks Qt Multimedia which containers it can decode here and keeps the video MIME types. Their
 * glob patterns are lower-cased and merged into one sorted filter without duplicates, followed by
 * an entry for every file.
 */
#include "MovieFileTypes.h"

#include <QMediaFormat>
#include <QMimeType>
#include <QStringList>
#include <algorithm>

#include "support/Language.h"

namespace pixadra {

std::vector<FileFilter> MovieFilters(const Messages& messages) {
    // The containers the player decodes, by their file names; sound-only ones are no movies.
    std::vector<std::string> patterns;
    for (const QMediaFormat::FileFormat format : QMediaFormat().supportedFileFormats(QMediaFormat::Decode)) {
        const QMimeType type = QMediaFormat(format).mimeType();
        if (!type.name().startsWith(QStringLiteral("video/"))) continue;
        for (const QString& glob : type.globPatterns()) {
            // Lower-casing before the duplicate check makes "*.MP4" and "*.mp4" one pattern.
            const std::string pattern = glob.toLower().toStdString();
            if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
                patterns.push_back(pattern);
        }
    }
    // The player lists its formats in no fixed order.
    std::sort(patterns.begin(), patterns.end());
    std::vector<FileFilter> filters;
    if (!patterns.empty()) {
        std::string listed;
        // Joined with single spaces, e.g. "*.mkv *.mp4", to fill the "MovieTypes" word.
        for (const std::string& pattern : patterns) listed += (listed.empty() ? "" : " ") + pattern;
        filters.push_back({FormatLanguageWord(messages, "Other", "MovieTypes", {listed}), patterns});
    }
    // This entry is added in every case, so the dialog has a type even when nothing is decodable.
    filters.push_back({GetLanguageWord(messages, "Other", "AllFilesType") + " (*)", {"*"}});
    return filters;
}

}  // namespace pixadra
