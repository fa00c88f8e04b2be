#pragma once
// An owned text of an element record: a component's or group's drive,
// directory and name, a nest's name, a text's characters, a description;
// Windows-1252 bytes. Most records hold no text at all (a line, a move, a
// profile element), and a design or a nest holds records by the hundred
// thousand, so a record pays one pointer for each text it could hold and
// the bytes live beside it only while the text is not empty. It reads as a
// std::string (a const std::string& or a std::string_view) and is set from
// any text.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace korv {

class ElementText {
 public:
  static constexpr std::size_t npos = std::string::npos;

  ElementText() = default;
  explicit ElementText(std::string_view text) { assign(text); }
  ElementText(const ElementText& other) { assign(other.str()); }
  ElementText(ElementText&& other) noexcept = default;
  ElementText& operator=(const ElementText& other) {
    if (this != &other) assign(other.str());
    return *this;
  }
  ElementText& operator=(ElementText&& other) noexcept = default;
  ElementText& operator=(std::string&& text) { return assign(std::move(text)); }
  ElementText& operator=(const std::string& text) { return assign(std::string_view(text)); }
  ElementText& operator=(std::string_view text) { return assign(text); }
  ElementText& operator=(const char* text) { return assign(std::string_view(text)); }
  ~ElementText() = default;

  const std::string& str() const { return text_ ? *text_ : Empty(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }

  bool empty() const { return !text_ || text_->empty(); }
  std::size_t size() const { return str().size(); }
  std::size_t length() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }
  char operator[](std::size_t i) const { return str()[i]; }
  char front() const { return str().front(); }
  char back() const { return str().back(); }
  std::string::const_iterator begin() const { return str().begin(); }
  std::string::const_iterator end() const { return str().end(); }
  std::string substr(std::size_t pos = 0, std::size_t count = npos) const { return str().substr(pos, count); }
  template <typename... Args>
  std::size_t find(Args&&... args) const {
    return str().find(std::forward<Args>(args)...);
  }
  template <typename... Args>
  std::size_t rfind(Args&&... args) const {
    return str().rfind(std::forward<Args>(args)...);
  }
  template <typename... Args>
  std::size_t find_first_of(Args&&... args) const {
    return str().find_first_of(std::forward<Args>(args)...);
  }
  template <typename... Args>
  int compare(Args&&... args) const {
    return str().compare(std::forward<Args>(args)...);
  }

  ElementText& assign(std::string_view text) {
    if (text.empty()) {
      text_.reset();
    } else if (text_) {
      text_->assign(text);
    } else {
      text_ = std::make_unique<std::string>(text);
    }
    return *this;
  }
  ElementText& assign(std::string&& text) {
    if (text.empty()) {
      text_.reset();
    } else {
      text_ = std::make_unique<std::string>(std::move(text));
    }
    return *this;
  }
  void clear() { text_.reset(); }
  ElementText& operator+=(std::string_view more) { return assign(str() + std::string(more)); }
  ElementText& operator+=(char c) { return assign(str() + c); }
  ElementText& erase(std::size_t pos = 0, std::size_t count = npos) {
    std::string text = str();
    text.erase(pos, count);
    return assign(std::move(text));
  }
  void resize(std::size_t count, char fill = '\0') {
    std::string text = str();
    text.resize(count, fill);
    assign(std::move(text));
  }

  friend bool operator==(const ElementText& a, const ElementText& b) { return a.str() == b.str(); }
  friend bool operator==(const ElementText& a, std::string_view b) { return std::string_view(a.str()) == b; }
  friend std::string operator+(const ElementText& a, const ElementText& b) { return a.str() + b.str(); }
  friend std::string operator+(const ElementText& a, std::string_view b) { return a.str() + std::string(b); }
  friend std::string operator+(std::string a, const ElementText& b) { return std::move(a) += b.str(); }
  friend std::string operator+(const char* a, const ElementText& b) { return std::string(a) + b.str(); }
  friend std::string operator+(const ElementText& a, char b) { return a.str() + b; }
  friend std::string operator+(char a, const ElementText& b) { return a + b.str(); }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }
  std::unique_ptr<std::string> text_;
};

}  // namespace korv
