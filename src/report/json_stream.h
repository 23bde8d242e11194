// The JSON reports' common part, inside the report library only (it
// includes nlohmann's header, which only this library links): a document
// of a summary object and one array, written an item at a time, laid out
// byte for byte as nlohmann's dump of the whole document (two spaces a
// level, ", " never, invalid UTF-8 replaced by U+FFFD) would lay it out;
// and the fields of one level, which both searches write alike. Paths are
// strings of UTF-8; a path whose bytes are not UTF-8 has each bad part
// written as U+FFFD and its exact bytes, in hexadecimal, under "pathBytes".
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "report/sink.h"

namespace krovane::report {

using Json = nlohmann::ordered_json;

// The bytes of `text` in hexadecimal, two lowercase digits a byte, for a
// path that is not UTF-8.
std::string hexBytes(const std::string& text);

// Whether each file's path is UTF-8: checked once a file, not once a member.
std::vector<bool> utf8Paths(const std::vector<std::string>& files);

// One level of a group or pair: where it is, then its canonical size when
// `withSize`, its title when it has one, and its path's bytes when they
// are not UTF-8.
struct JsonMember {
    const std::string& path;
    bool utf8 = true;
    std::int64_t level = 0;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    bool withSize = false;
    std::int32_t canonicalWidth = 0;
    std::int32_t canonicalHeight = 0;
    const std::string& title;

    Json json() const;
};

// {"summary": {...}, "NAME": [item, ...], ...}, one item at a time.
class JsonArrayDocument {
  public:
    // Writes the document up to the array's first item.
    JsonArrayDocument(const TextSink& sink, const Json& summary, std::string_view arrayName);
    // Writes the array's next item.
    void add(const Json& item);
    // Closes the array and opens the document's next one, `arrayName`.
    void nextArray(std::string_view arrayName);
    // Closes the array and the document.
    void finish();

  private:
    // The end of the array under way.
    std::string_view arrayEnd() const { return items_ == 0 ? "]" : "\n  ]"; }

    const TextSink& sink_;
    std::size_t items_ = 0;
};

}  // namespace krovane::report
