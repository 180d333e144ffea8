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
// specialisation. Nested records: F::Record (a member, or an optional one) and F::Records (a list),
// each with the nested record's table; a table may name itself for a recursive record. Anything else:
// F::Custom with a read and a write function. Rules: Required, Default, Range, NotEmpty, Check (any
// test returning an error text), and per table the unknown-member and null policies and a check of
// the whole record (Table::Check).
//
// Errors are RecordError ("<source>: <path>: <reason>"; the path is "document" for the root);
// malformed JSON is platform::JsonParseError from ParseJson. Callers that have an error type of their
// own catch both and rethrow with the same text.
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

// Where in a document a value sits; rendered only when something is wrong there.
class Cursor {
public:
    // The document root of `source`.
    explicit Cursor(const std::string& source) : source_(&source) {}
    // A member of the object at `parent`.
    Cursor(const Cursor& parent, std::string_view name)
        : parent_(&parent), source_(parent.source_), name_(name), isMember_(true) {}
    // An element of the list at `parent`.
    Cursor(const Cursor& parent, size_t index) : parent_(&parent), source_(parent.source_), index_(index) {}

    // "itemDataList[1].exData"; empty for the root.
    std::string Path() const;
    const std::string& source() const { return *source_; }
    [[noreturn]] void Fail(const std::string& reason) const;

private:
    const Cursor* parent_ = nullptr;
    const std::string* source_;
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
        if (!j.is_boolean()) at.Fail("expected true or false");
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
        at.Fail("expected an integer");
    }
    static OrderedJson Write(T v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const OrderedJson& j, T& out, const Cursor& at) {
        if (!j.is_number()) at.Fail("expected a number");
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
        if (!j.is_string()) at.Fail("expected a string");
        out = j.get_ref<const std::string&>();
    }
    static OrderedJson Write(const std::string& v) { return v; }
};

template <class T>
struct Codec<std::vector<T>> {
    static void Read(const OrderedJson& j, std::vector<T>& out, const Cursor& at) {
        if (!j.is_array()) at.Fail("expected a list");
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
        if (!j.is_object()) at.Fail("expected an object");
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
};

// One member of a record's table; made by Fields<R>.
template <class R>
struct Field {
    std::string name;
    bool required = false;
    // Reads the present value into the record.
    std::function<void(const OrderedJson& value, R& record, const Cursor& at)> read;
    // Called when the member is absent (and not required); may be empty (keep the record's value).
    std::function<void(R& record)> absent;
    // Adds the member to `out`; empty: the member is never written.
    std::function<void(const R& record, OrderedJson& out)> write;
};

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
        if (!j.is_object()) at.Fail("expected an object");
        if (options_.unknown == Unknown::Refuse)
            for (auto it = j.begin(); it != j.end(); ++it) {
                bool listed = false;
                for (const auto& f : fields_) listed = listed || f.name == it.key();
                if (!listed) Cursor(at, it.key()).Fail("unknown member");
            }
        for (const auto& f : fields_) {
            Cursor mc(at, f.name);
            auto it = j.find(f.name);
            bool absent = it == j.end() || (it->is_null() && options_.null == Null::IsAbsent);
            if (absent) {
                if (f.required) mc.Fail("missing");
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

private:
    std::vector<Field<R>> fields_;
    TableOptions options_;
    std::function<void(const R&, const Cursor&)> check_;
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
}  // namespace detail

// A member of type T (or std::optional<T>) being described; converts to a Field.
template <class R, class M>
class MemberField {
public:
    using Value =
        typename std::conditional_t<detail::IsOptional<M>::value, detail::IsOptional<M>, std::type_identity<M>>::type;

    MemberField(std::string name, M R::*member) : name_(std::move(name)), member_(member) {}

    // The member must be present.
    MemberField&& Required() && {
        required_ = true;
        return std::move(*this);
    }
    // An absent member takes `v` (without it, an absent member keeps the record's value).
    MemberField&& Default(M v) && {
        default_ = std::move(v);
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
    // A string, list or map must not be empty.
    MemberField&& NotEmpty() && {
        rules_.push_back([](const Value& v, const Cursor& at) {
            if (detail::SizeOf(v) == 0) at.Fail("must not be empty");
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

    template <class Rec>
    requires std::is_base_of_v<R, Rec>
    operator Field<Rec>() && {
        Field<Rec> f;
        f.name = name_;
        f.required = required_;
        auto member = member_;
        f.read = [member, rules = rules_](const OrderedJson& j, Rec& r, const Cursor& at) {
            M& m = static_cast<R&>(r).*member;
            Value* v;
            if constexpr (detail::IsOptional<M>::value)
                v = &m.emplace();
            else
                v = &m;
            Codec<Value>::Read(j, *v, at);
            for (const auto& rule : rules) rule(*v, at);
        };
        if (default_)
            f.absent = [member, d = *default_](Rec& r) { static_cast<R&>(r).*member = d; };
        else if constexpr (detail::IsOptional<M>::value)
            f.absent = [member](Rec& r) { (static_cast<R&>(r).*member).reset(); };
        f.write = [member, name = name_](const Rec& r, OrderedJson& out) {
            const M& m = static_cast<const R&>(r).*member;
            if constexpr (detail::IsOptional<M>::value) {
                if (m) out[name] = Codec<Value>::Write(*m);
            } else {
                out[name] = Codec<Value>::Write(m);
            }
        };
        return f;
    }

private:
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
    std::optional<M> default_;
    std::vector<std::function<void(const Value&, const Cursor&)>> rules_;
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
        return f;
    }

    // A list of nested records.
    template <class Base, class T>
    requires std::is_base_of_v<Base, R>
    static Field<R> Records(std::string name, std::vector<T> Base::*member, const Table<T>& table,
                            bool required = false) {
        Field<R> f;
        f.name = name;
        f.required = required;
        const Table<T>* t = &table;
        f.read = [member, t](const OrderedJson& j, R& r, const Cursor& at) {
            auto& list = static_cast<Base&>(r).*member;
            if (!j.is_array()) at.Fail("expected a list");
            list.clear();
            list.reserve(j.size());
            size_t i = 0;
            for (const auto& e : j) {
                Cursor ec(at, i++);
                t->Read(e, list.emplace_back(), ec);
            }
        };
        f.write = [member, t, name](const R& r, OrderedJson& out) {
            OrderedJson a = OrderedJson::array();
            for (const auto& e : static_cast<const Base&>(r).*member) a.push_back(t->Write(e));
            out[name] = std::move(a);
        };
        return f;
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

// Reads `record` from the JSON text of `source`. Throws JsonParseError or RecordError.
template <class R>
void ReadRecord(const Table<R>& table, std::string_view text, const std::string& source, R& record) {
    OrderedJson j = ParseJson(text, source);
    table.Read(j, record, Cursor(source));
}
template <class R>
R ReadRecord(const Table<R>& table, std::string_view text, const std::string& source) {
    R record{};
    ReadRecord(table, text, source, record);
    return record;
}
// Reads `record` from a parsed document (a separate name: a string literal converts to a JSON tree).
template <class R>
void ReadTree(const Table<R>& table, const OrderedJson& j, const std::string& source, R& record) {
    table.Read(j, record, Cursor(source));
}

}  // namespace platform::json
