#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// Writes compact JSON, commas placed by the writer.
class JsonWriter
{
public:
    explicit JsonWriter(std::ostream &out) : m_out(out) {}

    JsonWriter &beginObject();
    JsonWriter &endObject();
    JsonWriter &beginArray();
    JsonWriter &endArray();
    JsonWriter &key(std::string_view name);
    JsonWriter &string(std::string_view text);
    JsonWriter &number(std::int64_t value);
    JsonWriter &boolean(bool value);

    // A JSON string literal; bytes that are not UTF-8 become U+FFFD.
    static std::string quoted(std::string_view text);

private:
    void beginValue();

    std::ostream &m_out;
    std::vector<bool> m_hasItems; // one per open object or array
    bool m_afterKey = false;
};
