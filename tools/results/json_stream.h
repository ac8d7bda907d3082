// SPDX-License-Identifier: MIT
#pragma once
// A JSON document written as it is made, laid out exactly as the JSON
// library's dump with an indent of 2 lays out the same tree: no tree is
// built, so that a class's report costs the time of writing it.

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace results {

class JsonStream {
  public:
    // The document's first line continues the line `out` is on; the lines
    // after it are indented by `depth` levels more.
    JsonStream(std::ostream& out, int depth) : out_(out), depth_(depth) {}
    ~JsonStream();
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The next member of an object; its value follows.
    void key(std::string_view name);

    void value(int number);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(bool truth);
    void null();
    // A member whose value is one plain value.
    template <typename T>
    void member(std::string_view name, const T& plain) {
        key(name);
        value(plain);
    }

  private:
    // Before a value in an array, its separator and line.
    void beforeValue();
    void writeString(std::string_view text);
    void newLine(size_t levels);
    // What is written gathers here and goes to `out_` in large pieces.
    void put(char c) { text_.push_back(c); }
    void put(std::string_view text);
    void passOnWhenLarge();
    std::string text_;
    std::ostream& out_;
    int depth_;
    struct Open {
        bool array;
        bool empty;
    };
    std::vector<Open> open_;
    bool afterKey_ = false;
    // Texts that needed the library, as it wrote them: a class's topic
    // names come again with every student.
    std::map<std::string, std::string, std::less<>> escaped_;
};

}  // namespace results
