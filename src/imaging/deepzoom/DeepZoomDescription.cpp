/*
 * Writes and reads the .dzi text. Writing joins the layout's four numbers into a fixed XML shape
 * with Format jpg. Reading does no XML parsing: it finds the first Image and Size start tags by
 * plain text search and pulls their attributes by name. It then demands a jpg or jpeg Format and
 * whole numbers, and hands them to DeepZoomLayout, whose SizeError comes back as a DecodeError
 * naming the file. What DeepZoomDescription writes, ParseDeepZoomDescription reads back as the
 * same layout.
 */
#include "imaging/deepzoom/DeepZoomDescription.h"

#include <charconv>
#include <optional>

#include "support/Errors.h"
#include "support/Text.h"

namespace pixadra {
namespace {

// The text of the start tag `<element ...>`, without its brackets; empty when there is none.
std::string StartTag(const std::string& text, const std::string& element) {
    // Each occurrence of "<" + element is tried in turn, so "<ImageData" does not count for Image:
    // the name must be followed by whitespace, '>' or '/'.
    for (std::size_t at = text.find("<" + element); at != std::string::npos;
         at = text.find("<" + element, at + 1)) {
        const std::size_t after = at + 1 + element.size();
        if (after < text.size() && (text[after] == ' ' || text[after] == '\t' || text[after] == '\r' ||
                                    text[after] == '\n' || text[after] == '>' || text[after] == '/')) {
            // The tag ends at the first '>' after its name; with none, the result is empty, as if
            // the element were missing.
            const std::size_t end = text.find('>', after);
            if (end == std::string::npos) return {};
            // For `<Size Width="5"/>` this gives ` Width="5"/`; the trailing '/' stays, and
            // Attribute passes over it.
            return text.substr(after, end - after);
        }
    }
    return {};
}

// The value of `name="..."` (or with single quotes) inside a start tag.
std::optional<std::string> Attribute(const std::string& tag, const std::string& name) {
    for (std::size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        // A match must start the tag or follow whitespace, so a search for Width skips the end of
        // TileWidth.
        if (at > 0 && tag[at - 1] != ' ' && tag[at - 1] != '\t' && tag[at - 1] != '\r' && tag[at - 1] != '\n')
            continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
        // A name without '=' after it (spaces allowed around it) is not this attribute, and the
        // search goes on.
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        // The value ends at the next quote of the same kind, so 'a"b' gives a"b; an unclosed quote
        // gives no value at all.
        const std::size_t close = tag.find(tag[i], i + 1);
        if (close == std::string::npos) return std::nullopt;
        return tag.substr(i + 1, close - i - 1);
    }
    return std::nullopt;
}

// Accepts only a whole decimal int that fills the value and is at least `least`: "256px", " 256",
// "+1", numbers beyond int and a missing attribute all throw.
int NumberAttribute(const std::string& tag, const std::string& name, int least, const std::string& what) {
    const std::optional<std::string> value = Attribute(tag, name);
    int number = 0;
    const char* end = value ? value->data() + value->size() : nullptr;
    const std::from_chars_result parsed = value
                                              ? std::from_chars(value->data(), end, number)
                                              : std::from_chars_result{nullptr, std::errc::invalid_argument};
    if (parsed.ec != std::errc() || parsed.ptr != end || number < least) {
        throw DecodeError("\"" + what + "\" is no zoomable picture: its " + name + " is " +
                          (value ? "\"" + *value + "\"" : "missing"));
    }
    return number;
}

}  // namespace

std::string DeepZoomDescription(const DeepZoomLayout& layout) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + "<Image xmlns=\"" +
           kDeepZoomNamespace + "\" Format=\"jpg\" Overlap=\"" + std::to_string(layout.Overlap()) +
           "\" TileSize=\"" + std::to_string(layout.TileSize()) + "\">\n" + "  <Size Width=\"" +
           std::to_string(layout.Width()) + "\" Height=\"" + std::to_string(layout.Height()) + "\"/>\n" +
           "</Image>\n";
}

DeepZoomLayout ParseDeepZoomDescription(const std::string& text, const std::string& what) {
    const std::string image = StartTag(text, "Image");
    const std::string size = StartTag(text, "Size");
    if (image.empty() || size.empty()) {
        throw DecodeError("\"" + what + "\" is no zoomable picture: it lacks the Image and Size elements");
    }
    const std::optional<std::string> format = Attribute(image, "Format");
    // Case is ignored, so JPG and JPEG pass too.
    if (!format || (!EqualsIgnoreCase(*format, "jpg") && !EqualsIgnoreCase(*format, "jpeg"))) {
        throw DecodeError("\"" + what + "\" is no zoomable picture of JPEG tiles (its Format is " +
                          (format ? "\"" + *format + "\"" : "missing") + ")");
    }
    // Overlap may be 0; that it is not above TileSize is the layout's check.
    const int tileSize = NumberAttribute(image, "TileSize", 1, what);
    const int overlap = NumberAttribute(image, "Overlap", 0, what);
    const int width = NumberAttribute(size, "Width", 1, what);
    const int height = NumberAttribute(size, "Height", 1, what);
    try {
        return DeepZoomLayout(width, height, tileSize, overlap);
    } catch (const SizeError& error) {
        throw DecodeError("\"" + what + "\" is no zoomable picture: " + error.what());
    }
}

}  // namespace pixadra
