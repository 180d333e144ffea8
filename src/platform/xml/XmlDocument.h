// XML documents and a forward-only reader for scripts, on pugixml.
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::xml {

// Malformed XML ("line L, column C: what"), a bad XPath, a file that cannot be read or written.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An element of a document; it keeps the document alive.
class XmlNode {
public:
    XmlNode(std::shared_ptr<pugi::xml_document> doc, pugi::xml_node node) : doc_(std::move(doc)), node_(node) {}

    std::string Name() const { return node_.name(); }
    // The text of every descendant text node, in order.
    std::string InnerText() const;
    // Replaces the children with one text node.
    void SetInnerText(const std::string& text);
    std::optional<std::string> GetAttribute(const std::string& name) const;
    void SetAttribute(const std::string& name, const std::string& value);
    std::vector<std::shared_ptr<XmlNode>> ChildNodes() const;  // child elements
    std::shared_ptr<XmlNode> AppendChild(const std::string& name);
    std::shared_ptr<XmlNode> SelectSingleNode(const std::string& xpath) const;  // nothing when none
    std::vector<std::shared_ptr<XmlNode>> SelectNodes(const std::string& xpath) const;
    std::string OuterXml() const;

private:
    std::shared_ptr<pugi::xml_document> doc_;
    pugi::xml_node node_;
};

class XmlDocument {
public:
    XmlDocument();
    void LoadXml(const std::string& text);
    void Load(const std::string& path);
    // Written whole to a temporary file and renamed into place.
    void Save(const std::string& path) const;
    std::shared_ptr<XmlNode> DocumentElement() const;              // nothing for an empty document
    std::shared_ptr<XmlNode> CreateRoot(const std::string& name);  // replaces the content
    std::shared_ptr<XmlNode> SelectSingleNode(const std::string& xpath) const;
    std::vector<std::shared_ptr<XmlNode>> SelectNodes(const std::string& xpath) const;
    std::string OuterXml() const;

private:
    std::shared_ptr<pugi::xml_document> doc_;
};

// Walks a text node by node in document order, like a streaming reader: start elements (with their
// attributes and whether they are empty), text and CDATA, end elements.
class XmlReader {
public:
    enum class NodeType { None = 0, Element = 1, Text = 3, CDATA = 4, Comment = 8, EndElement = 15 };

    explicit XmlReader(const std::string& text);
    // Moves to the next node; false at the end.
    bool Read();
    NodeType nodeType() const;
    std::string Name() const;
    std::string Value() const;
    int Depth() const;
    bool IsEmptyElement() const;
    std::optional<std::string> GetAttribute(const std::string& name) const;

private:
    struct Event {
        NodeType type;
        pugi::xml_node node;
        int depth;
    };
    std::shared_ptr<pugi::xml_document> doc_;
    std::vector<Event> events_;
    size_t next_ = 0;
    const Event* Current() const { return next_ == 0 || next_ > events_.size() ? nullptr : &events_[next_ - 1]; }
};

}  // namespace platform::xml
