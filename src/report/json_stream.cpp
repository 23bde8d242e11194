/*
 * Streams a JSON document through a sink in pieces, so that the whole never has to be held as one
 * value. The constructor sends the summary and opens the first array, add() sends one item, and
 * nextArray() or finish() closes the array under way. They share the count of items written, which
 * picks the separator before an item and the form of the closing bracket. The rest turns paths and
 * levels into the fields those items carry.
 */
#include "report/json_stream.h"

namespace krovane::report {

namespace {

bool isUtf8(const std::string& text) {
    // A dump with the default error handler throws type_error on bytes that are not UTF-8, so the
    // dump serves as the check and its text is dropped.
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

// A part of the document as the whole document's dump lays it out `depth`
// levels down: every line after its first indented by two spaces a level.
// Strings hold no raw line break (the dump escapes it), so every '\n' ends
// a line.
std::string nested(const Json& value, int depth) {
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            out.append(text, from);
            return out;
        }
        out.append(text, from, end + 1 - from).append(indent);
        from = end + 1;
    }
}

}  // namespace

std::string hexBytes(const std::string& text) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (const char c : text) {
        // Without the cast a signed char above 127 would shift as a negative number and index
        // before the table; byte 0xE9 gives 14 and 9, so "e9".
        const auto byte = static_cast<unsigned char>(c);
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 15];
    }
    return hex;
}

std::vector<bool> utf8Paths(const std::vector<std::string>& files) {
    std::vector<bool> utf8(files.size());
    for (std::size_t f = 0; f < files.size(); ++f) utf8[f] = isUtf8(files[f]);
    return utf8;
}

Json JsonMember::json() const {
    Json member = {
        {"path", path}, {"level", level}, {"firstLine", firstLine}, {"lastLine", lastLine}};
    if (withSize) {
        member["canonicalWidth"] = canonicalWidth;
        member["canonicalHeight"] = canonicalHeight;
    }
    if (!title.empty()) member["title"] = title;
    if (!utf8) member["pathBytes"] = hexBytes(path);
    return member;
}

JsonArrayDocument::JsonArrayDocument(const TextSink& sink, const Json& summary,
                                     std::string_view arrayName)
    : sink_(sink) {
    std::string head = "{\n  \"summary\": " + nested(summary, 1) + ",\n  \"";
    head.append(arrayName).append("\": [");
    sink_(head);
}

void JsonArrayDocument::add(const Json& item) {
    // The line break goes before an item, not after it, so that an empty array closes as "[]" on
    // one line.
    sink_((items_++ == 0 ? "\n    " : ",\n    ") + nested(item, 2));
}

void JsonArrayDocument::nextArray(std::string_view arrayName) {
    std::string text(arrayEnd());
    text.append(",\n  \"").append(arrayName).append("\": [");
    sink_(text);
    // The next array starts empty again, so its first item gets no comma.
    items_ = 0;
}

void JsonArrayDocument::finish() {
    sink_(std::string(arrayEnd()) + "\n}\n");
}

}  // namespace krovane::report
