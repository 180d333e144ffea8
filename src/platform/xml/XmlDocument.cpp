// pugixml behind the script-side XML document, element and reader.
#include "platform/xml/XmlDocument.h"

#include <sstream>

#include "platform/fs/Files.h"

namespace platform::xml {
namespace {

// Fills doc in place or throws XmlError with `what` as the prefix of the message. Declarations and
// comments are kept in the tree, which pugixml's default flags would drop.
void Parse(pugi::xml_document& doc, const std::string& text, const std::string& what) {
    pugi::xml_parse_result r =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_comments);
    if (r) return;
    // pugixml reports a byte offset; people read lines and columns.
    int line = 1, column = 1;
    for (ptrdiff_t i = 0; i < r.offset && i < static_cast<ptrdiff_t>(text.size()); ++i) {
        if (text[static_cast<size_t>(i)] == '\n')
            ++line, column = 1;
        else
            ++column;
    }
    throw XmlError(what + "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                   r.description());
}

// Turns pugixml's XPath exception into XmlError, so callers of the Select methods have one error
// type to handle.
pugi::xpath_node_set Select(const pugi::xml_node& n, const std::string& xpath) {
    try {
        return n.select_nodes(xpath.c_str());
    } catch (const pugi::xpath_exception& e) {
        throw XmlError("bad XPath '" + xpath + "': " + e.what());
    }
}

// Keeps only element matches. An attribute match has a null node(), so a query such as "@id" gives
// an empty list. Every wrapper shares ownership of the document, because a pugi node is only a
// handle into its tree.
std::vector<std::shared_ptr<XmlNode>> Elements(const std::shared_ptr<pugi::xml_document>& doc,
                                               const pugi::xpath_node_set& set) {
    std::vector<std::shared_ptr<XmlNode>> out;
    for (const pugi::xpath_node& x : set)
        if (x.node() && x.node().type() == pugi::node_element) out.push_back(std::make_shared<XmlNode>(doc, x.node()));
    return out;
}

// Raw format adds no indentation or line breaks, so the output gains no whitespace that the tree
// lacks.
std::string Print(const pugi::xml_node& n) {
    std::ostringstream os;
    n.print(os, "", pugi::format_raw);
    return os.str();
}

}  // namespace

// Joins text and CDATA of all descendants in document order and skips comments: "<a>x<b>y</b></a>"
// gives "xy".
std::string XmlNode::InnerText() const {
    std::string out;
    struct Collect : pugi::xml_tree_walker {
        std::string* out;
        bool for_each(pugi::xml_node& n) override {
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) *out += n.value();
            return true;
        }
    } walker;
    walker.out = &out;
    // traverse() is not const, so it runs on a copy of the handle; the tree itself is not copied.
    pugi::xml_node copy = node_;
    copy.traverse(walker);
    return out;
}

// Removes every child, elements and comments included, before adding one text node. The text is
// stored as given; markup characters are escaped when the tree is printed.
void XmlNode::SetInnerText(const std::string& text) {
    while (node_.first_child()) node_.remove_child(node_.first_child());
    node_.append_child(pugi::node_pcdata).set_value(text.c_str());
}

// An attribute that is present but empty gives an empty string, which stays distinct from a
// missing one.
std::optional<std::string> XmlNode::GetAttribute(const std::string& name) const {
    pugi::xml_attribute a = node_.attribute(name.c_str());
    if (!a) return std::nullopt;
    return std::string(a.value());
}

// An existing attribute keeps its position; a new one goes last.
void XmlNode::SetAttribute(const std::string& name, const std::string& value) {
    pugi::xml_attribute a = node_.attribute(name.c_str());
    if (!a) a = node_.append_attribute(name.c_str());
    a.set_value(value.c_str());
}

std::vector<std::shared_ptr<XmlNode>> XmlNode::ChildNodes() const {
    std::vector<std::shared_ptr<XmlNode>> out;
    for (pugi::xml_node c : node_.children())
        if (c.type() == pugi::node_element) out.push_back(std::make_shared<XmlNode>(doc_, c));
    return out;
}

std::shared_ptr<XmlNode> XmlNode::AppendChild(const std::string& name) {
    return std::make_shared<XmlNode>(doc_, node_.append_child(name.c_str()));
}

// Runs the whole query and takes its first element; null when nothing matches, XmlError when the
// XPath is malformed.
std::shared_ptr<XmlNode> XmlNode::SelectSingleNode(const std::string& xpath) const {
    auto all = SelectNodes(xpath);
    return all.empty() ? nullptr : all.front();
}

std::vector<std::shared_ptr<XmlNode>> XmlNode::SelectNodes(const std::string& xpath) const {
    return Elements(doc_, Select(node_, xpath));
}

std::string XmlNode::OuterXml() const { return Print(node_); }

XmlDocument::XmlDocument() : doc_(std::make_shared<pugi::xml_document>()) {}

// Parses into a fresh document and swaps it in only on success, so a failed load leaves the
// previous content in place.
void XmlDocument::LoadXml(const std::string& text) {
    auto doc = std::make_shared<pugi::xml_document>();
    Parse(*doc, text, "");
    doc_ = doc;  // nodes taken from the old content keep the old document
}

// Failures to read and to parse both reach the caller as XmlError; parse messages start with the
// path.
void XmlDocument::Load(const std::string& path) {
    std::string text;
    try {
        text = platform::fs::ReadAll(path);
    } catch (const std::exception& e) {
        throw XmlError(e.what());
    }
    auto doc = std::make_shared<pugi::xml_document>();
    Parse(*doc, text, path + ": ");
    doc_ = doc;
}

// Serialises to memory first, indented by two spaces, and then hands the finished text over to be
// written in one go. Unlike OuterXml, pugixml's save adds an XML declaration when the tree has
// none.
void XmlDocument::Save(const std::string& path) const {
    std::ostringstream os;
    doc_->save(os, "  ");
    try {
        platform::fs::WriteAtomic(path, os.str());
    } catch (const std::exception& e) {
        throw XmlError(e.what());
    }
}

// Null while the document has no root element, as after construction.
std::shared_ptr<XmlNode> XmlDocument::DocumentElement() const {
    pugi::xml_node root = doc_->document_element();
    if (!root) return nullptr;
    return std::make_shared<XmlNode>(doc_, root);
}

// Starts a new document instead of clearing the current one, so nodes handed out earlier keep
// their old tree.
std::shared_ptr<XmlNode> XmlDocument::CreateRoot(const std::string& name) {
    doc_ = std::make_shared<pugi::xml_document>();
    return std::make_shared<XmlNode>(doc_, doc_->append_child(name.c_str()));
}

std::shared_ptr<XmlNode> XmlDocument::SelectSingleNode(const std::string& xpath) const {
    auto all = SelectNodes(xpath);
    return all.empty() ? nullptr : all.front();
}

std::vector<std::shared_ptr<XmlNode>> XmlDocument::SelectNodes(const std::string& xpath) const {
    return Elements(doc_, Select(*doc_, xpath));
}

std::string XmlDocument::OuterXml() const { return Print(*doc_); }

// Parses and flattens the whole text up front, so malformed XML throws here and not from Read().
// "<a>x<b/></a>" gives Element a at depth 0, Text x and Element b at depth 1, then EndElement a at
// depth 0. The events hold handles into doc_, which must live as long as they do.
XmlReader::XmlReader(const std::string& text) : doc_(std::make_shared<pugi::xml_document>()) {
    Parse(*doc_, text, "");
    // Iterative walk: every element gives a start and (unless empty) an end event.
    struct Frame {
        pugi::xml_node node;
        pugi::xml_node child;
        int depth;
    };
    std::vector<Frame> stack;
    // Depth -1 marks the document node: its children come out at depth 0, and it gets no end event
    // itself.
    stack.push_back({*doc_, doc_->first_child(), -1});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (!f.child) {
            if (f.depth >= 0 && f.node.first_child()) events_.push_back({NodeType::EndElement, f.node, f.depth});
            stack.pop_back();
            continue;
        }
        pugi::xml_node n = f.child;
        // The frame moves on before the push below, since push_back may reallocate the stack and
        // leave f dangling.
        f.child = n.next_sibling();
        int depth = f.depth + 1;
        switch (n.type()) {
            case pugi::node_element:
                events_.push_back({NodeType::Element, n, depth});
                stack.push_back({n, n.first_child(), depth});
                break;
            case pugi::node_pcdata: events_.push_back({NodeType::Text, n, depth}); break;
            case pugi::node_cdata: events_.push_back({NodeType::CDATA, n, depth}); break;
            case pugi::node_comment: events_.push_back({NodeType::Comment, n, depth}); break;
            // Other kinds, such as the XML declaration, produce no event.
            default: break;
        }
    }
}

// next_ stops at one past the event count, so calls after the end keep returning false.
bool XmlReader::Read() {
    if (next_ > events_.size()) return false;
    ++next_;
    return next_ <= events_.size();
}

XmlReader::NodeType XmlReader::nodeType() const {
    const Event* e = Current();
    return e ? e->type : NodeType::None;
}

// Empty for text, CDATA and comments, and when there is no current event.
std::string XmlReader::Name() const {
    const Event* e = Current();
    return e && (e->type == NodeType::Element || e->type == NodeType::EndElement) ? e->node.name() : "";
}

// The counterpart of Name(): only text, CDATA and comment events carry a value.
std::string XmlReader::Value() const {
    const Event* e = Current();
    return e && e->type != NodeType::Element && e->type != NodeType::EndElement ? e->node.value() : "";
}

// Also 0 without a current event, so depth alone does not tell that state from the root element.
int XmlReader::Depth() const {
    const Event* e = Current();
    return e ? e->depth : 0;
}

// No EndElement follows such an element, so code that pairs starts with ends must check this.
// "<a></a>" counts as empty just like "<a/>".
bool XmlReader::IsEmptyElement() const {
    const Event* e = Current();
    return e && e->type == NodeType::Element && !e->node.first_child();
}

// Answers only on the start event; on EndElement it gives nothing, although the node still has its
// attributes.
std::optional<std::string> XmlReader::GetAttribute(const std::string& name) const {
    const Event* e = Current();
    if (!e || e->type != NodeType::Element) return std::nullopt;
    pugi::xml_attribute a = e->node.attribute(name.c_str());
    if (!a) return std::nullopt;
    return std::string(a.value());
}

}  // namespace platform::xml
