// XmlDocument: pugixml behind the game's small XML interface.
#include "platform/net/Xml.hpp"

#include <pugixml.hpp>

namespace vel {

namespace {

pugi::xml_node Node(const void* p) {
    // pugixml nodes are a pointer to their internal record; keep only that pointer.
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(p)));
}

const void* Raw(pugi::xml_node n) {
    return n.internal_object();
}

}  // namespace

struct XmlDocument::Impl {
    pugi::xml_document doc;
};

std::string XmlElement::name() const {
    return node_ ? Node(node_).name() : std::string();
}

std::string XmlElement::text() const {
    return node_ ? Node(node_).text().get() : std::string();
}

std::vector<XmlElement> XmlElement::children() const {
    std::vector<XmlElement> out;
    if (!node_) return out;
    for (pugi::xml_node c : Node(node_).children()) {
        if (c.type() == pugi::node_element) out.push_back(XmlElement(Raw(c)));
    }
    return out;
}

XmlElement XmlElement::child(std::string_view name) const {
    if (!node_) return {};
    for (pugi::xml_node c : Node(node_).children()) {
        if (c.type() == pugi::node_element && name == c.name()) return XmlElement(Raw(c));
    }
    return {};
}

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

bool XmlDocument::Parse(std::string_view text) {
    // No entity expansion beyond the predefined ones: pugixml never loads external
    // entities or DTDs, so a reply cannot reach outside itself.
    const pugi::xml_parse_result r = impl_->doc.load_buffer(text.data(), text.size());
    if (!r) {
        error_ = std::string(r.description()) + " at offset " + std::to_string(r.offset);
        impl_->doc.reset();
        return false;
    }
    if (!impl_->doc.document_element()) {
        error_ = "no element";
        return false;
    }
    error_.clear();
    return true;
}

XmlElement XmlDocument::FirstElement(std::string_view name) const {
    const pugi::xml_node found = impl_->doc.find_node(
        [name](pugi::xml_node n) { return n.type() == pugi::node_element && name == n.name(); });
    return found ? XmlElement(Raw(found)) : XmlElement();
}

XmlElement XmlDocument::root() const {
    const pugi::xml_node r = impl_->doc.document_element();
    return r ? XmlElement(Raw(r)) : XmlElement();
}

}  // namespace vel
