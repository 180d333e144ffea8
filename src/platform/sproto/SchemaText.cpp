// Lexer, parser and name resolution of the sproto schema language.
#include "platform/sproto/SchemaText.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <vector>

namespace platform::sproto {
namespace {

// Each nested type costs one more level of parser recursion, so this bound keeps hostile or broken
// input from exhausting the stack. A top-level type has depth 1, so the 65th level fails.
constexpr int kMaxNesting = 64;
// Tags are held as int64_t while parsing and narrowed to uint32_t in Run; this limit is what makes
// that cast lossless.
constexpr int64_t kMaxTag = INT32_MAX;

// Both counts start at 1. The column counts bytes, so a tab or one byte of a multi-byte character
// advances it by one.
struct Pos {
    int line = 1;
    int column = 1;
};

enum class Tok { End, Dot, LBrace, RBrace, Colon, Star, LParen, RParen, Name, Number };

// The text is filled in for Name and Number only; the punctuation kinds are fully told by their
// kind.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    Pos pos;
};

const char* TokName(Tok k) {
    switch (k) {
        case Tok::End: return "the end of the file";
        case Tok::Dot: return "'.'";
        case Tok::LBrace: return "'{'";
        case Tok::RBrace: return "'}'";
        case Tok::Colon: return "':'";
        case Tok::Star: return "'*'";
        case Tok::LParen: return "'('";
        case Tok::RParen: return "')'";
        case Tok::Name: return "a name";
        case Tok::Number: return "a number";
    }
    return "?";
}

// Works in two passes over one source text. The parser pulls tokens through a single lookahead,
// tok_, and collects raw declarations in types_ and protocols_; Run then resolves names and builds
// the Schema. Because nothing is resolved until the whole text is parsed, a type may be used
// before it is declared. The first error throws, so no partial schema gets out.
class Compiler {
public:
    // Loads the first token, since every parse method expects tok_ to be current already. This
    // means construction can throw too. The text is kept as a view and must outlive the object.
    Compiler(std::string_view text, std::string file) : text_(text), file_(std::move(file)) { Advance(); }

    std::shared_ptr<Schema> Run();

private:
    // A field as written. The type name and the parentheses stay as text with their positions,
    // because their meaning depends on types that may not have been parsed yet.
    struct TextField {
        std::string name;
        int64_t tag = 0;
        bool array = false;
        std::string typeName;
        Pos typePos;
        // Needed beside paren to tell "*T()" from "*T": both leave paren empty, but only the first
        // asks for a map.
        bool hasParen = false;
        std::string paren;  // key field name or precision digits; empty for "()"
        Pos parenPos;
        Pos pos;
    };
    struct TextType {
        std::string name;   // qualified
        std::string scope;  // where its field types are looked up first (the type itself)
        std::vector<TextField> fields;
        Pos pos;
    };
    // Three states matter later: not present, present as nil, and present with a type name.
    struct TextRef {  // a protocol's request or response
        bool present = false;
        bool isNil = false;
        std::string typeName;  // a named type, or the qualified name of an inline one
        bool inlineType = false;
        Pos pos;
    };
    struct TextProtocol {
        std::string name;
        int64_t tag = 0;
        TextRef request, response;
        Pos pos;
    };

    [[noreturn]] void Fail(Pos p, const std::string& what) const {
        throw SchemaError(file_ + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": " + what);
    }

    // --- lexer
    char Peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
    // Must not be called at the end of the text, as it reads text_[at_] unchecked; callers look
    // with Peek first.
    void Bump() {
        if (text_[at_] == '\n') {
            ++pos_.line;
            pos_.column = 1;
        } else {
            ++pos_.column;
        }
        ++at_;
    }
    void Advance();

    Token Expect(Tok k, const char* what) {
        if (tok_.kind != k) Fail(tok_.pos, std::string("expected ") + what + ", found " + Describe(tok_));
        // Copied before Advance, which overwrites tok_.
        Token t = tok_;
        Advance();
        return t;
    }
    static std::string Describe(const Token& t) {
        if (t.kind == Tok::Name || t.kind == Tok::Number) return "'" + t.text + "'";
        return TokName(t.kind);
    }
    int64_t Number(const Token& t, int64_t max, const char* what) const {
        int64_t v = 0;
        for (char c : t.text) {
            // The limit is tested after every digit, so a long digit string fails early instead of
            // overflowing. With kMaxTag the value never exceeds 21474836479 before the test, well
            // within int64_t. Leading zeros are accepted: "007" gives 7.
            v = v * 10 + (c - '0');
            if (v > max)
                Fail(t.pos, std::string(what) + " " + t.text + " is out of range (0 to " + std::to_string(max) + ")");
        }
        return v;
    }
    // The lexer joins "A.B" into one Name token, which suits references but not declarations, so
    // each declared name is checked here.
    void CheckSimpleName(const Token& t, const char* what) const {
        if (t.text.find('.') != std::string::npos)
            Fail(t.pos, std::string(what) + " '" + t.text + "' may not contain '.'");
    }

    // --- parser
    void ParseType(const std::string& scope, int depth);
    void ParseBody(TextType& type, int depth);
    void ParseProtocol();
    void AddType(TextType type);

    // --- resolution
    std::optional<size_t> Resolve(const std::string& scope, const std::string& name) const;

    std::string_view text_;
    std::string file_;
    size_t at_ = 0;
    Pos pos_;
    Token tok_;
    // Kept in the order the types are completed, so a nested type comes before the one enclosing
    // it. These positions are not the indexes of Schema::types.
    std::vector<TextType> types_;
    std::map<std::string, size_t> typeIndex_;  // qualified name -> index in types_
    std::vector<TextProtocol> protocols_;
};

void Compiler::Advance() {
    for (;;) {
        char c = Peek();
        // The comment's newline is left for the next round, where it is skipped as white space and
        // counted by Bump.
        if (c == '#') {
            while (Peek() && Peek() != '\n') Bump();
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            Bump();
        } else {
            break;
        }
    }
    tok_ = Token{};
    tok_.pos = pos_;
    char c = Peek();
    if (!c) {
        // Peek gives '\0' both at the end and for a real NUL byte. Only the position tells them
        // apart; without this test a NUL would silently cut the schema short.
        if (at_ < text_.size()) Fail(pos_, "unexpected NUL byte");
        tok_.kind = Tok::End;
        return;
    }
    auto single = [&](Tok k) {
        tok_.kind = k;
        Bump();
    };
    switch (c) {
        case '.': return single(Tok::Dot);
        case '{': return single(Tok::LBrace);
        case '}': return single(Tok::RBrace);
        case ':': return single(Tok::Colon);
        case '*': return single(Tok::Star);
        case '(': return single(Tok::LParen);
        case ')': return single(Tok::RParen);
        default: break;
    }
    auto isStart = [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_'; };
    auto isPart = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
    if (std::isdigit(static_cast<unsigned char>(c))) {
        tok_.kind = Tok::Number;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) tok_.text += Peek(), Bump();
        // Rejects "12ab" as a whole rather than reading it as the number 12 followed by the name
        // "ab".
        if (isStart(Peek())) Fail(tok_.pos, "malformed number '" + tok_.text + Peek() + "...'");
        return;
    }
    if (isStart(c)) {
        tok_.kind = Tok::Name;
        // A type reference may be qualified: "Person.Phone".
        for (;;) {
            while (isPart(Peek())) tok_.text += Peek(), Bump();
            // The dot joins only when a name follows at once. "Person.Phone" is one token, while
            // "integer .Phone" is a type name and then the start of a nested type, so the space
            // matters there.
            if (Peek() == '.' && isStart(Peek(1))) {
                tok_.text += '.';
                Bump();
                continue;
            }
            break;
        }
        return;
    }
    Fail(pos_, std::string("unexpected character '") + c + "'");
}

// Nested and inline types share one set of qualified names: a type "foobar" with a nested
// "request" collides with the inline request of a protocol "foobar".
void Compiler::AddType(TextType type) {
    if (typeIndex_.count(type.name)) Fail(type.pos, "type '" + type.name + "' is defined twice");
    typeIndex_[type.name] = types_.size();
    types_.push_back(std::move(type));
}

// `.Name { ... }` with the dot already seen as the current token.
void Compiler::ParseType(const std::string& scope, int depth) {
    if (depth > kMaxNesting) Fail(tok_.pos, "types nest too deeply");
    Expect(Tok::Dot, "'.'");
    Token name = Expect(Tok::Name, "a type name");
    CheckSimpleName(name, "type name");
    TextType type;
    type.name = scope.empty() ? name.text : scope + "." + name.text;
    // The type is its own innermost scope, so its fields see its nested types before outer ones of
    // the same name.
    type.scope = type.name;
    type.pos = name.pos;
    Expect(Tok::LBrace, "'{'");
    ParseBody(type, depth);
    Expect(Tok::RBrace, "'}'");
    // Added only once the body is complete, as the type is moved away here.
    AddType(std::move(type));
}

// Fields and nested types up to the closing brace (not consumed).
void Compiler::ParseBody(TextType& type, int depth) {
    std::map<std::string, Pos> names;
    std::map<int64_t, Pos> tags;
    while (tok_.kind != Tok::RBrace) {
        if (tok_.kind == Tok::Dot) {
            ParseType(type.name, depth + 1);
            continue;
        }
        if (tok_.kind != Tok::Name) Fail(tok_.pos, "expected a field or a nested type, found " + Describe(tok_));
        TextField f;
        Token name = Expect(Tok::Name, "a field name");
        CheckSimpleName(name, "field name");
        f.name = name.text;
        f.pos = name.pos;
        Token tag = Expect(Tok::Number, "the field's tag");
        f.tag = Number(tag, kMaxTag, "tag");
        Expect(Tok::Colon, "':'");
        if (tok_.kind == Tok::Star) {
            f.array = true;
            Advance();
        }
        Token typeName = Expect(Tok::Name, "a type");
        f.typeName = typeName.text;
        f.typePos = typeName.pos;
        if (tok_.kind == Tok::LParen) {
            f.hasParen = true;
            f.parenPos = tok_.pos;
            Advance();
            // Either kind is accepted and stored as text; whether it is a precision or a key field
            // is settled in Run, once the field's type is known.
            if (tok_.kind == Tok::Name || tok_.kind == Tok::Number) {
                f.paren = tok_.text;
                f.parenPos = tok_.pos;
                Advance();
            }
            Expect(Tok::RParen, "')'");
        }
        if (names.count(f.name)) Fail(f.pos, "field '" + f.name + "' is defined twice in type '" + type.name + "'");
        if (tags.count(f.tag)) Fail(tag.pos, "tag " + tag.text + " is used twice in type '" + type.name + "'");
        names[f.name] = f.pos;
        tags[f.tag] = tag.pos;
        // Fields stay in source order here; Run sorts them by tag.
        type.fields.push_back(std::move(f));
    }
}

void Compiler::ParseProtocol() {
    TextProtocol p;
    Token name = Expect(Tok::Name, "a protocol name");
    CheckSimpleName(name, "protocol name");
    p.name = name.text;
    p.pos = name.pos;
    Token tag = Expect(Tok::Number, "the protocol's tag");
    p.tag = Number(tag, kMaxTag, "protocol tag");
    Expect(Tok::LBrace, "'{'");
    while (tok_.kind != Tok::RBrace) {
        Token which = Expect(Tok::Name, "'request' or 'response'");
        TextRef* ref = which.text == "request" ? &p.request : which.text == "response" ? &p.response : nullptr;
        if (!ref) Fail(which.pos, "expected 'request' or 'response', found '" + which.text + "'");
        if (ref->present) Fail(which.pos, "protocol '" + p.name + "' has two " + which.text + "s");
        ref->present = true;
        // Taken before the type is read, so an unknown type is later reported at its name and not
        // at the word "request".
        ref->pos = tok_.pos;
        if (tok_.kind == Tok::LBrace) {
            Advance();
            TextType inlineType;
            inlineType.name = p.name + "." + which.text;
            inlineType.scope = inlineType.name;
            inlineType.pos = ref->pos;
            // The body starts at depth 1, as a top-level type does, so types nested in it count
            // from 2.
            ParseBody(inlineType, 1);
            Expect(Tok::RBrace, "'}'");
            // The name must be copied before AddType takes the type. From here on an inline type
            // is looked up like any named one.
            ref->typeName = inlineType.name;
            ref->inlineType = true;
            AddType(std::move(inlineType));
        } else {
            Token t = Expect(Tok::Name, "a type name, 'nil' or '{'");
            if (t.text == "nil")
                ref->isNil = true;
            else
                ref->typeName = t.text;
        }
    }
    Expect(Tok::RBrace, "'}'");
    // Both name and tag must be unique over all protocols, whatever their order in the text.
    for (const TextProtocol& other : protocols_) {
        if (other.name == p.name) Fail(p.pos, "protocol '" + p.name + "' is defined twice");
        if (other.tag == p.tag) Fail(tag.pos, "protocol tag " + tag.text + " is already used by '" + other.name + "'");
    }
    protocols_.push_back(std::move(p));
}

// Also works for qualified names: scope "A.B" with "X.Y" tries "A.B.X.Y", "A.X.Y", then "X.Y". The
// empty scope is the last try, after which nothing is returned.
std::optional<size_t> Compiler::Resolve(const std::string& scope, const std::string& name) const {
    // Innermost scope first: "A.B" + "X" tries "A.B.X", "A.X", then "X".
    std::string s = scope;
    for (;;) {
        auto it = typeIndex_.find(s.empty() ? name : s + "." + name);
        if (it != typeIndex_.end()) return it->second;
        if (s.empty()) return std::nullopt;
        size_t dot = s.rfind('.');
        s = dot == std::string::npos ? std::string() : s.substr(0, dot);
    }
}

bool IsBuiltin(const std::string& name) {
    return name == "integer" || name == "boolean" || name == "string" || name == "binary" || name == "double";
}

std::shared_ptr<Schema> Compiler::Run() {
    while (tok_.kind != Tok::End) {
        if (tok_.kind == Tok::Dot)
            ParseType("", 1);
        else if (tok_.kind == Tok::Name)
            ParseProtocol();
        else
            Fail(tok_.pos,
                 "expected a type ('.Name { ... }') or a protocol ('name tag { ... }'), found " + Describe(tok_));
    }
    for (const TextType& t : types_) {
        size_t lastDot = t.name.rfind('.');
        std::string last = lastDot == std::string::npos ? t.name : t.name.substr(lastDot + 1);
        // Fields test for built-in names before resolving, so a user type called "string" could
        // not be reached by its plain name.
        if (IsBuiltin(last)) Fail(t.pos, "type '" + t.name + "' takes the name of a built-in type");
    }

    // Types sorted by name give the indexes the binary schema uses.
    std::vector<size_t> order(types_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts positions, not types_ itself, because typeIndex_ still refers to the original places.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return types_[a].name < types_[b].name; });
    std::vector<int> indexOf(types_.size());
    // Inverts the order, mapping a place in types_ to its sorted index. For types parsed as B, C,
    // A, order is 2, 0, 1 and indexOf is 1, 2, 0.
    for (size_t i = 0; i < order.size(); ++i) indexOf[order[i]] = static_cast<int>(i);

    auto schema = std::make_shared<Schema>();
    // All slots exist up front because they are filled in parse order, not in sorted order.
    schema->types.resize(types_.size());
    for (size_t i = 0; i < types_.size(); ++i) {
        const TextType& tt = types_[i];
        Type& out = schema->types[static_cast<size_t>(indexOf[i])];
        out.name = tt.name;
        for (const TextField& tf : tt.fields) {
            Field f;
            f.name = tf.name;
            f.tag = static_cast<uint32_t>(tf.tag);
            f.array = tf.array;
            const std::string& tn = tf.typeName;
            if (IsBuiltin(tn)) {
                f.type = tn == "integer"   ? FieldType::Integer
                         : tn == "boolean" ? FieldType::Boolean
                         : tn == "double"  ? FieldType::Double
                                           : FieldType::String;
                // "binary" shares FieldType::String with "string"; this flag alone tells them
                // apart.
                f.binary = tn == "binary";
                if (tf.hasParen) {
                    if (f.type != FieldType::Integer) Fail(tf.parenPos, "only integer takes a precision, not " + tn);
                    bool digits = !tf.paren.empty() && std::all_of(tf.paren.begin(), tf.paren.end(),
                                                                   [](char c) { return c >= '0' && c <= '9'; });
                    // The tests rely on their order: std::stoi runs only on one or two plain
                    // digits, so it cannot throw. 18 is the limit because 10^18 fits in int64_t
                    // and 10^19 does not.
                    if (!digits || tf.paren.size() > 2 || std::stoi(tf.paren) < 1 || std::stoi(tf.paren) > 18)
                        Fail(tf.parenPos, "the precision of integer must be 1 to 18 decimal digits");
                    f.decimal = 1;
                    // Turns digits into a scale: "integer(2)" gives 100.
                    for (int d = std::stoi(tf.paren); d > 0; --d) f.decimal *= 10;
                }
            } else {
                std::optional<size_t> target = Resolve(tt.scope, tn);
                if (!target) Fail(tf.typePos, "unknown type '" + tn + "' in field '" + tt.name + "." + tf.name + "'");
                f.type = FieldType::Struct;
                f.typeIndex = indexOf[*target];
                // Read from the parsed types, since the element's slot in the schema may not be
                // filled yet. This also lets a type refer to itself.
                const TextType& element = types_[*target];
                if (tf.hasParen) {
                    if (!tf.array) Fail(tf.parenPos, "a key needs an array: write '*" + tn + "(...)'");
                    if (tf.paren.empty()) {
                        if (element.fields.size() != 2)
                            Fail(tf.parenPos, "a map '*" + tn + "()' needs a type of exactly two fields; '" +
                                                  element.name + "' has " + std::to_string(element.fields.size()));
                        f.map = true;
                        // The key is the field with the lower tag, not the one written first: with
                        // "value 1" above "key 0", "key" is chosen.
                        const TextField* first = &element.fields[0];
                        for (const TextField& ef : element.fields)
                            if (ef.tag < first->tag) first = &ef;
                        if (first->array || first->typeName == "double" || !IsBuiltin(first->typeName))
                            Fail(tf.parenPos, "a map's key '" + element.name + "." + first->name +
                                                  "' must be an integer, string or boolean");
                        f.keyTag = first->tag;
                    } else {
                        const TextField* key = nullptr;
                        for (const TextField& ef : element.fields)
                            if (ef.name == tf.paren) key = &ef;
                        if (!key)
                            Fail(tf.parenPos, "type '" + element.name + "' has no field '" + tf.paren + "' to key by");
                        if (key->array || key->typeName == "double" || !IsBuiltin(key->typeName))
                            Fail(tf.parenPos, "key field '" + element.name + "." + key->name +
                                                  "' must be an integer, string or boolean");
                        // Only the tag is recorded; st and keyIndex keep their defaults until Link
                        // runs below.
                        f.keyTag = key->tag;
                    }
                }
            }
            out.fields.push_back(std::move(f));
        }
        // Type::fields promises ascending tags. Tags are unique within a type, so the order is
        // fully determined.
        std::sort(out.fields.begin(), out.fields.end(), [](const Field& a, const Field& b) { return a.tag < b.tag; });
    }

    std::vector<const TextProtocol*> protoOrder;
    // The pointers stay valid because protocols_ no longer grows after parsing.
    for (const TextProtocol& p : protocols_) protoOrder.push_back(&p);
    std::sort(protoOrder.begin(), protoOrder.end(), [](auto* a, auto* b) { return a->tag < b->tag; });
    for (const TextProtocol* tp : protoOrder) {
        Protocol p;
        p.name = tp->name;
        p.tag = static_cast<uint32_t>(tp->tag);
        auto refIndex = [&](const TextRef& ref) -> int {
            if (!ref.present || ref.isNil) return -1;
            // Protocol references are looked up from the outermost scope, so a nested type must be
            // given by its full name. Inline types already carry theirs.
            std::optional<size_t> target = Resolve("", ref.typeName);
            if (!target) Fail(ref.pos, "unknown type '" + ref.typeName + "' in protocol '" + tp->name + "'");
            return indexOf[*target];
        };
        p.request = refIndex(tp->request);
        p.response = refIndex(tp->response);
        // Separates "response nil" from no response at all, as both leave the index at -1.
        p.confirm = tp->response.present && tp->response.isNil;
        schema->protocols.push_back(std::move(p));
    }
    try {
        // Runs last, when every type and field is in its final place; moving or resizing the types
        // afterwards would leave its pointers dangling.
        schema->Link();
    } catch (const SchemaError& e) {
        // Link knows nothing of source positions, so only the file name is put in front.
        throw SchemaError(file_ + ": " + e.what());
    }
    return schema;
}

}  // namespace

// The text is needed only during this call, as the schema holds its own copies of the names.
// Lexical, syntax and resolution errors all come out as SchemaError.
std::shared_ptr<Schema> CompileSchemaText(std::string_view text, const std::string& fileName) {
    return Compiler(text, fileName).Run();
}

}  // namespace platform::sproto
