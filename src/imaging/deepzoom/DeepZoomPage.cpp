/*
 * Builds the zoomable page from one template. DeepZoomPage computes the values: the name is
 * HTML-escaped where it stands as text and URL-escaped where it forms a path. Fill then puts each
 * value in for its "{{KEY}}" marker. The viewer script and its images come from NAME_files/viewer/
 * and the tiles from NAME_files/. The pyramid's numbers go into the script under the same
 * attribute names a .dzi uses.
 */
#include "imaging/deepzoom/DeepZoomPage.h"

#include <map>

#include "imaging/deepzoom/DeepZoomDescription.h"
#include "imaging/deepzoom/ViewerLibrary.h"

namespace pixadra {
namespace {

// The template with every "{{KEY}}" replaced by its value, in one pass, so that a value that
// looks like a marker stays as it is.
std::string Fill(const std::string& text, const std::map<std::string, std::string>& values) {
    std::string filled;
    std::size_t from = 0;
    // Each search starts after the last copied or replaced text, so an inserted value is never
    // searched again.
    for (std::size_t at = text.find("{{"); at != std::string::npos; at = text.find("{{", from)) {
        const std::size_t end = text.find("}}", at);
        const auto value =
            end == std::string::npos ? values.end() : values.find(text.substr(at + 2, end - at - 2));
        // An unknown key or an unclosed marker is kept up to its "{{", and the scan resumes right
        // after it: "{{{{TITLE}}" looks up "{{TITLE", misses, copies "{{", then replaces TITLE.
        if (value == values.end()) {
            filled.append(text, from, at + 2 - from);
            from = at + 2;
            continue;
        }
        filled.append(text, from, at - from);
        filled += value->second;
        from = end + 2;
    }
    // Whatever follows the last marker is copied as it stands.
    return filled.append(text, from, std::string::npos);
}

// The viewer draws on a 2D canvas: tiles read from file:// count as foreign to the page, and
// WebGL refuses such pictures, while a 2D canvas shows them.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html lang="de">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="Pixadra">
<title>{{TITLE}}</title>
<style>
html, body { margin: 0; height: 100%; overflow: hidden; background: #1e1e1e; color: #e8e8e8; font-family: sans-serif; }
#mosaik { position: absolute; top: 0; right: 0; bottom: 0; left: 0; }
.hinweis { margin: 2em; }
</style>
</head>
<body>
<div id="mosaik" role="img" aria-label="Mosaik {{TITLE}}"></div>
<noscript><p class="hinweis">Zum Betrachten des Mosaiks muss JavaScript eingeschaltet sein.</p></noscript>
<p id="fehlt" class="hinweis" hidden>Der Betrachter des Mosaiks fehlt: Die Datei {{SCRIPT}} gehört in den Ordner
„{{TITLE}}_files/{{FOLDER}}“ neben dieser Seite.</p>
<script src="{{VIEWER}}{{SCRIPT}}"></script>
<script>
(function () {
  "use strict";
  var box = document.getElementById("mosaik");
  if (typeof OpenSeadragon === "undefined") {
    document.getElementById("fehlt").hidden = false;
    return;
  }
  var words = {
    "Tooltips.FullPage": "Vollbild ein/aus",
    "Tooltips.Home": "Ganzes Mosaik zeigen",
    "Tooltips.ZoomIn": "Vergrößern",
    "Tooltips.ZoomOut": "Verkleinern",
    "Tooltips.NextPage": "Nächste Seite",
    "Tooltips.PreviousPage": "Vorige Seite",
    "Tooltips.RotateLeft": "Nach links drehen",
    "Tooltips.RotateRight": "Nach rechts drehen",
    "Tooltips.Flip": "Spiegeln",
    "Errors.OpenFailed": "{0} lässt sich nicht öffnen: {1}"
  };
  for (var key in words) OpenSeadragon.setString(key, words[key]);
  OpenSeadragon({
    element: box,
    prefixUrl: "{{VIEWER}}images/",
    drawer: "canvas",
    showNavigator: true,
    navigatorPosition: "BOTTOM_RIGHT",
    tileSources: {
      Image: {
        xmlns: "{{NAMESPACE}}",
        Url: "{{TILES}}",
        Format: "jpg",
        Overlap: "{{OVERLAP}}",
        TileSize: "{{TILESIZE}}",
        Size: { Width: "{{WIDTH}}", Height: "{{HEIGHT}}" }
      }
    }
  });
})();
</script>
</body>
</html>
)";

}  // namespace

std::string DeepZoomPage(const std::string& name, const DeepZoomLayout& layout) {
    // For the name "Mein Bild" this gives "Mein%20Bild_files/", and the viewer goes under
    // "Mein%20Bild_files/viewer/".
    const std::string tiles = EscapeUrlSegment(name + "_files") + "/";
    // TITLE fills the title, the aria-label attribute and the hint text, so it is HTML-escaped.
    // The escaped folder in TILES and VIEWER, used inside JavaScript strings and the script src,
    // is percent-escaped and holds no quote or backslash.
    return Fill(kPage, {{"TITLE", EscapeHtml(name)},
                        {"VIEWER", tiles + kViewerFolderName + "/"},
                        {"FOLDER", kViewerFolderName},
                        {"SCRIPT", kViewerScript},
                        {"NAMESPACE", kDeepZoomNamespace},
                        {"TILES", tiles},
                        {"OVERLAP", std::to_string(layout.Overlap())},
                        {"TILESIZE", std::to_string(layout.TileSize())},
                        {"WIDTH", std::to_string(layout.Width())},
                        {"HEIGHT", std::to_string(layout.Height())}});
}

std::string EscapeHtml(const std::string& text) {
    std::string escaped;
    // Works byte by byte; the UTF-8 bytes of other letters pass unchanged, since none of them
    // equals one of the five escaped characters.
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string EscapeUrlSegment(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string escaped;
    // Each byte is escaped on its own with upper-case hex: a space gives %20, and '/' gives %2F,
    // so the name stays one segment. The two UTF-8 bytes of ä give %C3%A4.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            escaped += c;
        } else {
            escaped += '%';
            escaped += digits[byte >> 4];
            escaped += digits[byte & 0xF];
        }
    }
    return escaped;
}

}  // namespace pixadra
