// Records read and written through one field table each.
//
// A record is a plain struct. Its table lists, in file order, every member: its JSON name, the struct
// member it fills, what an absent member means and the rules its value must meet. The same table
// reads (checking every value; an error names the file and the member path) and writes (members in
// table order), so a record's reading and writing cannot drift apart.
//
//   struct Channel { std::string name; float gain = 1; int bus = 0; std::vector<std::string> tags; };
//
//   const platform::json::Table<Channel>& ChannelTable() {
//       using F = platform::json::Fields<Channel>;
//       static const platform::json::Table<Channel> table{
//           {
//               F::Member("name", &Channel::name).Required().NotEmpty(),
//               F::Member("gain", &Channel::gain).Range(0, 4),
//               F::Member("bus", &Channel::bus).Range(0, 7).Default(0),  // absent: 0, whatever was there
//               F::Member("tags", &Channel::tags),                       // absent: keeps the member's value
//           },
//           {.unknown = platform::json::Unknown::Refuse}};
//       return table;
//   }
//
//   Channel c = platform::json::ReadRecord(ChannelTable(), text, "config/channel.json");
//   // a bad file throws platform::json::RecordError, e.g.
//   // "config/channel.json: gain: out of range (0 to 4)" or "config/channel.json: tags[1]: expected a string"
//   std::string out = platform::DumpIndented(ChannelTable().Write(c));
//
// Member types: bool, integers (range-checked against the member's type), float and double (finite),
// std::string, enumerations (their underlying integer), std::vector<T>, std::map<std::string, T>,
// std::optional<T> (absent: empty; written only when set), and any type with a Codec<T>
// specialisation. A member may instead be read and written through a Shape (As): an enumeration by
// its names (json::Names), or a value shape of the file format's own ("[x, y]", "#RRGGBB").
// Nested records: F::Record (a member, an optional one, or an object whose members are the record's
// own) and F::Records (a list), each with the nested record's table, or for records of several kinds
// a Kinds reader; a table may name itself for a recursive record. F::Within lists the members of a
// part of the record written flat. Anything else: F::Custom with a read and a write function. Rules:
// Required, Default, DefaultFrom (a default computed from members read before), Range, NotEmpty,
// Check (any test returning an error text), and per table the unknown-member and null policies and a
// check of the whole record (Table::Check).
//
// Each member may carry its documentation (Doc: what it means; the value and default are taken from
// its shape and Default, or given by DocValue and DocDefault), from which MemberTable prints the
// Markdown table of a file format, so a format's reference cannot drift from its reader.
//
// Errors are RecordError ("<source>: <path>: <reason>"; the path is "document" for the root);
// malformed JSON is platform::JsonParseError from ParseJson. Callers that have an error type of their
// own catch both and rethrow with the same text. Type faults are worded for the system's records
// ("expected a string"); files that people write by hand are read with kHandWritten, which names
// types as their authors do and says what was found ("expected a text, found a number").
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/Json.h"

namespace platform::json {

// A bad record: the message is "<source>: <path>: <reason>".
class RecordError : public std::runtime_error {
public:
    RecordError(std::string source, std::string path, const std::string& why);
    std::string source;
    std::string path;  // empty for the document itself
    std::string reason;
};

// How type faults name the types: what a string, an integer and a list are called, and whether the
// fault says what was found instead.
struct Wording {
    const char* string;
    const char* integer;
    const char* list;
    bool sayFound;
};
// The system's own records: "expected a string".
inline constexpr Wording kRecordWording{"a string", "an integer", "a list", false};
// Files people write by hand: "expected a text, found a number".
inline constexpr Wording kHandWritten{"a text", "a whole number", "an array", true};

// Where in a document a value sits; rendered only when something is wrong there.
class Cursor {
public:
    // The document root of `source`.
    explicit Cursor(const std::string& source, const Wording& wording = kRecordWording)
        : source_(&source), wording_(&wording) {}
    // A member of the object at `parent`.
    Cursor(const Cursor& parent, std::string_view name)
        : parent_(&parent), source_(parent.source_), wording_(parent.wording_), name_(name), isMember_(true) {}
    // An element of the list at `parent`.
    Cursor(const Cursor& parent, size_t index)
        : parent_(&parent), source_(parent.source_), wording_(parent.wording_), index_(index) {}

    // "itemDataList[1].exData"; empty for the root.
    std::string Path() const;
    const std::string& source() const { return *source_; }
    const Wording& wording() const { return *wording_; }
    [[noreturn]] void Fail(const std::string& reason) const;
    // "expected <what>", and ", found <what `found` is>" where the wording says so.
    [[noreturn]] void Expected(const std::string& what, const OrderedJson& found) const;

private:
    const Cursor* parent_ = nullptr;
    const std::string* source_;
    const Wording* wording_;
    std::string_view name_;
    size_t index_ = 0;
    bool isMember_ = false;
};

// How a value of type T is read and written. Specialise it for a type of your own (see AssetReaders'
// vectors); Read fills `out` in place, so a reader may keep parts of the member's old value.
template <class T, class Enable = void>
struct Codec;

template <>
struct Codec<bool> {
    static void Read(const OrderedJson& j, bool& out, const Cursor& at) {
        if (!j.is_boolean()) at.Expected("true or false", j);
        out = j.get<bool>();
    }
    static OrderedJson Write(bool v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const OrderedJson& j, T& out, const Cursor& at) {
        if (j.is_number_unsigned()) {
            auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) at.Fail("integer out of range");
            out = static_cast<T>(v);
            return;
        }
        if (j.is_number_integer()) {
            auto v = j.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (v < 0) at.Fail("integer out of range");
            } else {
                if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                    v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                    at.Fail("integer out of range");
            }
            out = static_cast<T>(v);
            return;
        }
        at.Expected(at.wording().integer, j);
    }
    static OrderedJson Write(T v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const OrderedJson& j, T& out, const Cursor& at) {
        if (!j.is_number()) at.Expected("a number", j);
        double d = j.get<double>();
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max()))) at.Fail("number out of range");
        out = static_cast<T>(d);
    }
    static OrderedJson Write(T v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Read(const OrderedJson& j, T& out, const Cursor& at) {
        U v{};
        Codec<U>::Read(j, v, at);
        out = static_cast<T>(v);
    }
    static OrderedJson Write(T v) { return static_cast<U>(v); }
};

template <>
struct Codec<std::string> {
    static void Read(const OrderedJson& j, std::string& out, const Cursor& at) {
        if (!j.is_string()) at.Expected(at.wording().string, j);
        out = j.get_ref<const std::string&>();
    }
    static OrderedJson Write(const std::string& v) { return v; }
};

template <class T>
struct Codec<std::vector<T>> {
    static void Read(const OrderedJson& j, std::vector<T>& out, const Cursor& at) {
        if (!j.is_array()) at.Expected(at.wording().list, j);
        out.clear();
        out.reserve(j.size());
        size_t i = 0;
        for (const auto& e : j) {
            Cursor ec(at, i++);
            Codec<T>::Read(e, out.emplace_back(), ec);
        }
    }
    static OrderedJson Write(const std::vector<T>& v) {
        OrderedJson a = OrderedJson::array();
        for (const auto& e : v) a.push_back(Codec<T>::Write(e));
        return a;
    }
};

template <class T>
struct Codec<std::map<std::string, T>> {
    static void Read(const OrderedJson& j, std::map<std::string, T>& out, const Cursor& at) {
        if (!j.is_object()) at.Expected("an object", j);
        out.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            Cursor ec(at, it.key());
            Codec<T>::Read(it.value(), out[it.key()], ec);
        }
    }
    static OrderedJson Write(const std::map<std::string, T>& v) {
        OrderedJson o = OrderedJson::object();
        for (const auto& [k, e] : v) o[k] = Codec<T>::Write(e);
        return o;
    }
};

// What a table does with a member it does not list.
enum class Unknown { Ignore, Refuse };
// What a JSON null member means: the same as an absent one, or a value of the wrong type.
enum class Null { IsAbsent, IsWrongType };

struct TableOptions {
    Unknown unknown = Unknown::Ignore;
    Null null = Null::IsWrongType;
    // The fault of a member the table does not list, under Unknown::Refuse.
    const char* unknownReason = "unknown member";
};

// What the reference of a file format says of one member.
struct MemberDoc {
    std::string name;
    std::string value;         // "a number", "`[x, y]`", "`\"left\"` or `\"right\"`"
    std::string defaultValue;  // "`0`", "the item's name"; empty: none worth saying
    std::string meaning;
    bool required = false;
};

// The Markdown table ("| member | value | meaning |") of a format's members, one row each, with "|"
// in the texts escaped. Throws std::logic_error naming a member that says nothing of its meaning.
std::string MemberTable(const std::vector<MemberDoc>& members);

// The documentation setters of fields and of members being described.
template <class Self>
struct Documented {
    MemberDoc doc;  // a field's name and `required` come from the field itself

    // What the member means.
    Self&& Doc(std::string meaning) && {
        doc.meaning = std::move(meaning);
        return static_cast<Self&&>(*this);
    }
    // How the reference names its value, where its type or shape does not say it well.
    Self&& DocValue(std::string value) && {
        doc.value = std::move(value);
        return static_cast<Self&&>(*this);
    }
    // What the reference says an absent member means, where its Default does not say it well.
    Self&& DocDefault(std::string value) && {
        doc.defaultValue = std::move(value);
        return static_cast<Self&&>(*this);
    }
};

// One member of a record's table; made by Fields<R>.
template <class R>
struct Field : Documented<Field<R>> {
    std::string name;
    bool required = false;
    std::string missing = "missing";  // the fault of a required member that is absent
    // Reads the present value into the record.
    std::function<void(const OrderedJson& value, R& record, const Cursor& at)> read;
    // Called when the member is absent (and not required); may be empty (keep the record's value).
    std::function<void(R& record)> absent;
    // Adds the member to `out`; empty: the member is never written.
    std::function<void(const R& record, OrderedJson& out)> write;
};

template <class R>
std::vector<MemberDoc> DocsOf(const std::vector<Field<R>>& fields) {
    std::vector<MemberDoc> out;
    for (const auto& f : fields) {
        MemberDoc d = f.doc;
        d.name = f.name;
        d.required = f.required;
        out.push_back(std::move(d));
    }
    return out;
}

template <class R>
class Table {
public:
    Table(std::vector<Field<R>> fields, TableOptions options = {}) : fields_(std::move(fields)), options_(options) {}

    // A check of the whole record after its members were read; it calls at.Fail to refuse it.
    Table& Check(std::function<void(const R& record, const Cursor& at)> check) {
        check_ = std::move(check);
        return *this;
    }

    // Reads the object `j` into `record`.
    void Read(const OrderedJson& j, R& record, const Cursor& at) const {
        if (!j.is_object()) at.Expected("an object", j);
        if (options_.unknown == Unknown::Refuse)
            for (auto it = j.begin(); it != j.end(); ++it) {
                bool listed = false;
                for (const auto& f : fields_) listed = listed || f.name == it.key();
                if (!listed) Cursor(at, it.key()).Fail(options_.unknownReason);
            }
        for (const auto& f : fields_) {
            Cursor mc(at, f.name);
            auto it = j.find(f.name);
            bool absent = it == j.end() || (it->is_null() && options_.null == Null::IsAbsent);
            if (absent) {
                if (f.required) mc.Fail(f.missing);
                if (f.absent) f.absent(record);
                continue;
            }
            f.read(*it, record, mc);
        }
        if (check_) check_(record, at);
    }

    R Read(const OrderedJson& j, const Cursor& at) const {
        R record{};
        Read(j, record, at);
        return record;
    }

    // The record's JSON object, members in table order.
    OrderedJson Write(const R& record) const {
        OrderedJson o = OrderedJson::object();
        for (const auto& f : fields_)
            if (f.write) f.write(record, o);
        return o;
    }

    const std::vector<Field<R>>& fields() const { return fields_; }
    std::vector<MemberDoc> Docs() const { return DocsOf(fields_); }

private:
    std::vector<Field<R>> fields_;
    TableOptions options_;
    std::function<void(const R&, const Cursor&)> check_;
};

// A way to read and write a value other than its type's Codec: the shape a file format gives it, and
// how the format's reference names it.
template <class T>
struct Shape {
    std::string doc;  // "`[x, y]`"
    std::function<void(const OrderedJson& j, T& out, const Cursor& at)> read;
    std::function<OrderedJson(const T& v)> write;  // empty: members of this shape are never written
};

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using type = T;  // the held type
};

// The size of what NotEmpty looks at: strings, lists and maps.
template <class T>
size_t SizeOf(const T& v) {
    if constexpr (requires { v.size(); })
        return v.size();
    else
        return 1;
}

// How the references name a value of a type read by its Codec.
template <class T>
std::string Describe() {
    if constexpr (std::is_same_v<T, bool>)
        return "`true` or `false`";
    else if constexpr (std::is_integral_v<T>)
        return "a whole number";
    else if constexpr (std::is_floating_point_v<T>)
        return "a number";
    else if constexpr (std::is_same_v<T, std::string>)
        return "a text";
    else if constexpr (std::is_same_v<T, std::vector<std::string>>)
        return "a list of texts";
    else if constexpr (requires { typename T::mapped_type; })
        return "an object";
    else if constexpr (requires { typename T::value_type; })
        return "a list";
    else
        return "";
}

// "\"a\", \"b\", \"c\"" (quoted) or "a, b or c".
std::string ListNames(const std::vector<std::string>& names, bool quoted);
// A value as the references print it: compact, with a space after each comma of a list ("[0, 0]").
std::string DocJson(const OrderedJson& j);
}  // namespace detail

// An enumeration (or any value) written by name: `names` in the order the reference lists them. A
// name that is none of them fails with "\"x\" is none of \"a\", \"b\"".
template <class E>
Shape<E> Names(std::vector<std::pair<std::string, E>> names) {
    std::vector<std::string> plain;
    for (const auto& n : names) plain.push_back(n.first);
    std::string doc;
    for (size_t i = 0; i < plain.size(); ++i)
        doc += (i == 0 ? "" : i + 1 == plain.size() ? " or " : ", ") + ("`\"" + plain[i] + "\"`");
    Shape<E> shape;
    shape.doc = doc;
    shape.read = [names, quoted = detail::ListNames(plain, true)](const OrderedJson& j, E& out, const Cursor& at) {
        std::string name;
        Codec<std::string>::Read(j, name, at);
        for (const auto& [n, e] : names)
            if (n == name) {
                out = e;
                return;
            }
        at.Fail("\"" + name + "\" is none of " + quoted);
    };
    shape.write = [names](const E& v) -> OrderedJson {
        for (const auto& [n, e] : names)
            if (e == v) return n;
        return nullptr;
    };
    return shape;
}

// A member of type T (or std::optional<T>) being described; converts to a Field. `Coded`: read and
// written by Codec<T>; As() turns it into one read and written by a Shape.
template <class R, class M, bool Coded = true>
class MemberField : public Documented<MemberField<R, M, Coded>> {
public:
    using Value =
        typename std::conditional_t<detail::IsOptional<M>::value, detail::IsOptional<M>, std::type_identity<M>>::type;

    MemberField(std::string name, M R::*member) : name_(std::move(name)), member_(member) {}

    // The member must be present; an absent one fails with `why`.
    MemberField&& Required(std::string why = "missing") && {
        required_ = true;
        missing_ = std::move(why);
        return std::move(*this);
    }
    // An absent member takes `v` (without it, an absent member keeps the record's value).
    MemberField&& Default(M v) && {
        default_ = std::move(v);
        return std::move(*this);
    }
    // An absent member takes what `from` computes from the members read before it; `doc` says what
    // that is for the reference ("the item's name").
    MemberField&& DefaultFrom(std::function<M(const R&)> from, std::string doc) && {
        defaultFrom_ = std::move(from);
        this->doc.defaultValue = std::move(doc);
        return std::move(*this);
    }
    // A number must lie in [lo, hi].
    MemberField&& Range(double lo, double hi) && {
        rules_.push_back([lo, hi](const Value& v, const Cursor& at) {
            if constexpr (std::is_arithmetic_v<Value> || std::is_enum_v<Value>) {
                double d = static_cast<double>(v);
                if (!(d >= lo && d <= hi)) at.Fail(fmt_range(lo, hi));
            }
        });
        return std::move(*this);
    }
    // A string, list or map must not be empty; an empty one fails with `why`.
    MemberField&& NotEmpty(std::string why = "must not be empty") && {
        rules_.push_back([why = std::move(why)](const Value& v, const Cursor& at) {
            if (detail::SizeOf(v) == 0) at.Fail(why);
        });
        return std::move(*this);
    }
    // Any rule: `check` returns an error text, or an empty one when the value is fine.
    MemberField&& Check(std::function<std::string(const Value&)> check) && {
        rules_.push_back([check = std::move(check)](const Value& v, const Cursor& at) {
            std::string why = check(v);
            if (!why.empty()) at.Fail(why);
        });
        return std::move(*this);
    }
    // Read and written in `shape` instead of by the type's Codec.
    MemberField<R, M, false> As(Shape<Value> shape) && {
        MemberField<R, M, false> f(std::move(name_), member_);
        f.required_ = required_;
        f.missing_ = std::move(missing_);
        f.default_ = std::move(default_);
        f.defaultFrom_ = std::move(defaultFrom_);
        f.rules_ = std::move(rules_);
        f.doc = std::move(this->doc);
        f.shape_ = std::move(shape);
        return f;
    }
    template <class Rec>
    requires std::is_base_of_v<R, Rec>
    operator Field<Rec>() && {
        Field<Rec> f;
        f.name = name_;
        f.required = required_;
        f.missing = missing_;
        auto member = member_;
        std::function<void(const OrderedJson&, Value&, const Cursor&)> read;
        std::function<OrderedJson(const Value&)> write;
        if constexpr (Coded) {
            read = [](const OrderedJson& j, Value& v, const Cursor& at) { Codec<Value>::Read(j, v, at); };
            write = [](const Value& v) { return Codec<Value>::Write(v); };
        } else {
            read = shape_.read;
            write = shape_.write;
        }
        f.read = [member, read, rules = rules_](const OrderedJson& j, Rec& r, const Cursor& at) {
            M& m = static_cast<R&>(r).*member;
            Value* v;
            if constexpr (detail::IsOptional<M>::value)
                v = &m.emplace();
            else
                v = &m;
            read(j, *v, at);
            for (const auto& rule : rules) rule(*v, at);
        };
        if (default_)
            f.absent = [member, d = *default_](Rec& r) { static_cast<R&>(r).*member = d; };
        else if (defaultFrom_)
            f.absent = [member, from = defaultFrom_](Rec& r) { static_cast<R&>(r).*member = from(r); };
        else if constexpr (detail::IsOptional<M>::value)
            f.absent = [member](Rec& r) { (static_cast<R&>(r).*member).reset(); };
        if (write)
            f.write = [member, write, name = name_](const Rec& r, OrderedJson& out) {
                const M& m = static_cast<const R&>(r).*member;
                if constexpr (detail::IsOptional<M>::value) {
                    if (m) out[name] = write(*m);
                } else {
                    out[name] = write(m);
                }
            };
        f.doc = this->doc;
        if (f.doc.value.empty()) {
            if constexpr (Coded)
                f.doc.value = detail::Describe<Value>();
            else
                f.doc.value = shape_.doc;
        }
        if (f.doc.defaultValue.empty() && default_ && write) {
            const Value* v = nullptr;
            if constexpr (detail::IsOptional<M>::value)
                v = *default_ ? &**default_ : nullptr;
            else
                v = &*default_;
            if (v) f.doc.defaultValue = "`" + detail::DocJson(write(*v)) + "`";
        }
        return f;
    }

private:
    template <class, class, bool>
    friend class MemberField;

    static std::string fmt_range(double lo, double hi) {
        auto num = [](double d) {
            std::string s = std::to_string(d);
            s.erase(s.find_last_not_of('0') + 1);
            if (!s.empty() && s.back() == '.') s.pop_back();
            return s;
        };
        return "out of range (" + num(lo) + " to " + num(hi) + ")";
    }

    std::string name_;
    M R::*member_;
    bool required_ = false;
    std::string missing_ = "missing";
    std::optional<M> default_;
    std::function<M(const R&)> defaultFrom_;
    std::vector<std::function<void(const Value&, const Cursor&)>> rules_;
    Shape<Value> shape_;  // read and write when not Coded
};

// The field makers of record type R.
template <class R>
struct Fields {
    // A member of R or of a base of R.
    template <class Base, class M>
    requires std::is_base_of_v<Base, R>
    static MemberField<Base, M> Member(std::string name, M Base::*member) {
        return MemberField<Base, M>(std::move(name), member);
    }

    // A nested record (or an optional one: absent leaves it empty, written only when set).
    template <class Base, class M, class T>
    requires std::is_base_of_v<Base, R>
    static Field<R> Record(std::string name, M Base::*member, const Table<T>& table, bool required = false) {
        Field<R> f;
        f.name = name;
        f.required = required;
        const Table<T>* t = &table;
        f.read = [member, t](const OrderedJson& j, R& r, const Cursor& at) {
            M& m = static_cast<Base&>(r).*member;
            if constexpr (detail::IsOptional<M>::value)
                t->Read(j, m.emplace(), at);
            else
                t->Read(j, m, at);
        };
        if constexpr (detail::IsOptional<M>::value)
            f.absent = [member](R& r) { (static_cast<Base&>(r).*member).reset(); };
        f.write = [member, t, name](const R& r, OrderedJson& out) {
            const M& m = static_cast<const Base&>(r).*member;
            if constexpr (detail::IsOptional<M>::value) {
                if (m) out[name] = t->Write(*m);
            } else {
                out[name] = t->Write(m);
            }
        };
        f.doc.value = "an object";
        return f;
    }

    // A nested object whose members are the record's own: settings grouped in the file, flat in the
    // record. Absent, it changes nothing.
    static Field<R> Record(std::string name, const Table<R>& table, bool required = false) {
        Field<R> f;
        f.name = name;
        f.required = required;
        const Table<R>* t = &table;
        f.read = [t](const OrderedJson& j, R& r, const Cursor& at) { t->Read(j, r, at); };
        f.write = [t, name](const R& r, OrderedJson& out) { out[name] = t->Write(r); };
        f.doc.value = "an object";
        return f;
    }

    // A list of nested records, each read by `reader`: a Table<T>, or a Kinds<T> for records of
    // several kinds (lists read by a reader without Write are never written).
    template <class Base, class T, class Reader>
    requires std::is_base_of_v<Base, R>
    static Field<R> Records(std::string name, std::vector<T> Base::*member, const Reader& reader,
                            bool required = false) {
        Field<R> f;
        f.name = name;
        f.required = required;
        const Reader* t = &reader;
        f.read = [member, t](const OrderedJson& j, R& r, const Cursor& at) {
            auto& list = static_cast<Base&>(r).*member;
            if (!j.is_array()) at.Expected(at.wording().list, j);
            list.clear();
            list.reserve(j.size());
            size_t i = 0;
            for (const auto& e : j) {
                Cursor ec(at, i++);
                t->Read(e, list.emplace_back(), ec);
            }
        };
        if constexpr (requires(const T& e) { t->Write(e); })
            f.write = [member, t, name](const R& r, OrderedJson& out) {
                OrderedJson a = OrderedJson::array();
                for (const auto& e : static_cast<const Base&>(r).*member) a.push_back(t->Write(e));
                out[name] = std::move(a);
            };
        f.doc.value = "a list of objects";
        return f;
    }

    // The members of a part of the record (`member`, described by `fields`), written flat among the
    // record's own.
    template <class Base, class T>
    requires std::is_base_of_v<Base, R>
    static std::vector<Field<R>> Within(T Base::*member, std::vector<Field<T>> fields) {
        std::vector<Field<R>> out;
        for (auto& p : fields) {
            Field<R> f;
            f.name = std::move(p.name);
            f.required = p.required;
            f.missing = std::move(p.missing);
            f.doc = std::move(p.doc);
            f.read = [member, read = std::move(p.read)](const OrderedJson& j, R& r, const Cursor& at) {
                read(j, static_cast<Base&>(r).*member, at);
            };
            if (p.absent)
                f.absent = [member, absent = std::move(p.absent)](R& r) { absent(static_cast<Base&>(r).*member); };
            if (p.write)
                f.write = [member, write = std::move(p.write)](const R& r, OrderedJson& out) {
                    write(static_cast<const Base&>(r).*member, out);
                };
            out.push_back(std::move(f));
        }
        return out;
    }

    // Anything else: `read` fills the record from the present value; `absent` (optional) runs when
    // the member is missing; `write` (optional) adds it to the output object.
    static Field<R> Custom(std::string name, std::function<void(const OrderedJson&, R&, const Cursor&)> read,
                           std::function<void(const R&, OrderedJson&)> write = {}, std::function<void(R&)> absent = {},
                           bool required = false) {
        Field<R> f;
        f.name = std::move(name);
        f.required = required;
        f.read = std::move(read);
        f.write = std::move(write);
        f.absent = std::move(absent);
        return f;
    }
};

// One field list after another, for tables that share members.
template <class R>
std::vector<Field<R>> Join(std::initializer_list<std::vector<Field<R>>> parts) {
    std::vector<Field<R>> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A record of several kinds: the member `key` names the kind ("type": "text"), and that kind's table
// reads the record; each table lists `key` too. A missing key fails with the kinds' names, an unknown
// one with "\"x\" is none of ...".
template <class R>
class Kinds {
public:
    struct Kind {
        std::string name;
        const Table<R>* table;
    };
    Kinds(std::string key, std::vector<Kind> kinds) : key_(std::move(key)), kinds_(std::move(kinds)) {
        for (const auto& k : kinds_) names_.push_back(k.name);
    }

    void Read(const OrderedJson& j, R& record, const Cursor& at) const {
        if (!j.is_object()) at.Expected("an object", j);
        const Cursor kc(at, key_);
        auto it = j.find(key_);
        if (it == j.end()) kc.Fail("missing (" + detail::ListNames(names_, false) + ")");
        std::string name;
        Codec<std::string>::Read(*it, name, kc);
        for (const auto& k : kinds_)
            if (k.name == name) return k.table->Read(j, record, at);
        kc.Fail("\"" + name + "\" is none of " + detail::ListNames(names_, true));
    }

    const std::vector<Kind>& kinds() const { return kinds_; }

private:
    std::string key_;
    std::vector<Kind> kinds_;
    std::vector<std::string> names_;
};

// Reads `record` from the JSON text of `source`. Throws JsonParseError or RecordError.
template <class R>
void ReadRecord(const Table<R>& table, std::string_view text, const std::string& source, R& record,
                const Wording& wording = kRecordWording) {
    OrderedJson j = ParseJson(text, source);
    table.Read(j, record, Cursor(source, wording));
}
template <class R>
R ReadRecord(const Table<R>& table, std::string_view text, const std::string& source,
             const Wording& wording = kRecordWording) {
    R record{};
    ReadRecord(table, text, source, record, wording);
    return record;
}
// Reads `record` from a parsed document (a separate name: a string literal converts to a JSON tree).
template <class R>
void ReadTree(const Table<R>& table, const OrderedJson& j, const std::string& source, R& record,
              const Wording& wording = kRecordWording) {
    table.Read(j, record, Cursor(source, wording));
}

}  // namespace platform::json
