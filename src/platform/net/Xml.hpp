// XmlDocument: a read-only XML tree for replies of web services (the country lookup).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class XmlDocument;

// A view of one element; empty when not found. Valid while its document lives.
class XmlElement {
  public:
    XmlElement() = default;

    [[nodiscard]] bool valid() const { return node_ != nullptr; }
    explicit operator bool() const { return valid(); }
    // The element's name; empty for an empty view.
    [[nodiscard]] std::string name() const;
    // The text inside the element (its first text or CDATA child), as written.
    [[nodiscard]] std::string text() const;
    // The child elements, in document order.
    [[nodiscard]] std::vector<XmlElement> children() const;
    // The first child element named `name`.
    [[nodiscard]] XmlElement child(std::string_view name) const;

  private:
    friend class XmlDocument;
    explicit XmlElement(const void* node) : node_(node) {}
    const void* node_ = nullptr;
};

class XmlDocument {
  public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Parses `text`; false (with error() set) when it is not well-formed XML.
    bool Parse(std::string_view text);
    [[nodiscard]] const std::string& error() const { return error_; }

    // The first element named `name` anywhere in the document, in document order.
    [[nodiscard]] XmlElement FirstElement(std::string_view name) const;
    // The document's top element.
    [[nodiscard]] XmlElement root() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace vel
