// GM.Log with its switches, System.DateTime, System.IO.MemoryStream,
// System.Collections.Generic.List_int and System.Xml.* as the scripts see them.
#include "util/BaseTypesBinding.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/lua/Binding.h"
#include "platform/xml/XmlDocument.h"
#include "util/Log.h"
#include "util/MemoryStream.h"
#include "util/StringUtils.h"

namespace lua = platform::lua;
using utils::DateTime;
using utils::DateTimeKind;

namespace {

// Registers logging, date-time, stream, integer list and XML types with a Lua state, under the
// dotted names scripts use. Most bindings are thin lambdas that forward to a native object; the
// helpers above BindBaseTypes hold the date arithmetic, the clock reading and the translation of
// errors. Date-times are handed out as shared objects, and each Add method returns a new one and
// leaves its receiver unchanged. Where a lambda rejects an argument itself, it throws
// lua::BindingError.
struct LogTag {};

std::shared_ptr<DateTime> Shared(const DateTime& d) { return std::make_shared<DateTime>(d); }

// The current time as UTC ticks.
int64_t UtcNowTicks() {
    // A tick is 100 nanoseconds, so each microsecond counts as 10 ticks. The clock counts from the
    // Unix epoch while ticks count from 0001-01-01, which is why kUnixEpochTicks is added.
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::kUnixEpochTicks + std::chrono::duration_cast<std::chrono::microseconds>(since).count() * 10;
}

// Looks up the offset for the given instant rather than a fixed zone offset, so daylight saving is
// taken into account. The result is in seconds east of UTC: 7200 for UTC+2, negative to the west.
// If the system cannot convert the time, the offset is 0 and local time equals UTC.
int64_t LocalOffsetSeconds(int64_t utcTicks) {
    time_t t = static_cast<time_t>((utcTicks - DateTime::kUnixEpochTicks) / DateTime::kTicksPerSecond);
    tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

// Adds a possibly fractional amount of some unit, rounded to the nearest tick: 1.5 milliseconds at
// 10,000 ticks each adds 15,000 ticks, and a negative amount goes back in time. The range test is
// written as a negated "<=" so that NaN, for which every comparison is false, is refused too. It
// also has to come before the casts, because converting a double that does not fit into int64_t is
// undefined.
DateTime Added(const DateTime& d, double amount, int64_t ticksPerUnit) {
    double delta = std::round(amount * static_cast<double>(ticksPerUnit));
    // Past the whole range either way is out; within it, the sum is checked exactly.
    if (!(std::fabs(delta) <= static_cast<double>(DateTime::kMaxTicks)) || d.ticks + static_cast<int64_t>(delta) < 0 ||
        d.ticks + static_cast<int64_t>(delta) > DateTime::kMaxTicks)
        throw lua::BindingError("DateTime: the result is outside 0001-01-01 .. 9999-12-31");
    // The kind is carried over, so a UTC date-time stays UTC after an addition.
    return {d.ticks + static_cast<int64_t>(delta), d.kind};
}

// Gives a fixed-width, zero-padded text such as "2024-03-05 07:08:09". Fractions of a second and
// the kind are left out, so the text cannot restore the exact value; ToBinary is the binding that
// returns a number instead.
std::string Format(const DateTime& d) {
    auto c = d.ToCivil();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
    return buf;
}

// Runs an XML call and rethrows an XmlError as a BindingError with the same message; other
// exceptions pass through unchanged. The return type follows the callable, so it serves calls with
// no result, such as LoadXml, as well as those that return nodes.
template <class Fn>
auto Xml(Fn&& fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (const platform::xml::XmlError& e) {
        throw lua::BindingError(e.what());
    }
}

}  // namespace

void BindBaseTypes(lua::State& state) {
    using GM::Log;
    // LogTag has no content; it only gives Bind a type to hang the static functions on. The four
    // switches read and write the Log flags directly, so a script changes the same flags that
    // native code sees.
    lua::Bind<LogTag>(state, "GM.Log")
        .Static("i", [](std::string m) { Log::i(m); })
        .Static("d", [](std::string m) { Log::d(m); })
        .Static("w", [](std::string m) { Log::w(m); })
        .Static("e", [](std::string m) { Log::e(m); })
        .StaticAccessor(
            "isLogInfo", [] { return Log::isLogInfo.load(); }, [](bool v) { Log::isLogInfo = v; })
        .StaticAccessor(
            "isLogDebug", [] { return Log::isLogDebug.load(); }, [](bool v) { Log::isLogDebug = v; })
        .StaticAccessor(
            "isLogWarning", [] { return Log::isLogWarning.load(); }, [](bool v) { Log::isLogWarning = v; })
        .StaticAccessor(
            "isLogError", [] { return Log::isLogError.load(); }, [](bool v) { Log::isLogError = v; });

    // The calendar getters each work out the civil date again from the ticks, so nothing is
    // cached. Millisecond divides the sub-second ticks by 10,000: 1,234,567 gives 123. DayOfWeek
    // adds 1 to the day number because day 0 was a Monday: day 0 gives 1, and day 6 gives 7 % 7 =
    // 0, a Sunday.
    lua::Bind<DateTime>(state, "System.DateTime")
        // FromCivil refuses fields out of range and days a month does not have.
        .Factory([](int year, int month, int day, int hour, int minute, int second) {
            // Month and day are tested while still signed, because the conversion to unsigned
            // below would turn -1 into 4294967295.
            if (month < 1 || day < 1) throw lua::BindingError("DateTime: date-time fields out of range");
            return Shared(DateTime::FromCivil({year, unsigned(month), unsigned(day), hour, minute, second, 0}));
        })
        .Factory([](int year, int month, int day) {
            // The same test as in the six-argument form; here the time of day is midnight.
            if (month < 1 || day < 1) throw lua::BindingError("DateTime: date-time fields out of range");
            return Shared(DateTime::FromCivil({year, unsigned(month), unsigned(day), 0, 0, 0, 0}));
        })
        .StaticGetter("UtcNow",
                      [] {
                          return Shared({UtcNowTicks(), DateTimeKind::Utc});
                      })
        .StaticGetter(
            "Now",
            [] {
                // The clock is read once, so the offset belongs to the very instant it is added
                // to. The ticks then hold local wall-clock time: at UTC+2, two hours more than
                // UtcNow, marked as Local.
                int64_t utc = UtcNowTicks();
                return Shared({utc + LocalOffsetSeconds(utc) * DateTime::kTicksPerSecond, DateTimeKind::Local});
            })
        .Static("FromBinary",
                [](int64_t data) {
                    // Any standard exception from decoding is turned into a BindingError with its
                    // message kept.
                    try {
                        return Shared(DateTime::FromBinary(data));
                    } catch (const std::exception& e) {
                        throw lua::BindingError(e.what());
                    }
                })
        .Getter("Ticks", [](DateTime* d) { return d->ticks; })
        .Getter("Kind", [](DateTime* d) { return static_cast<int>(d->kind); })
        .Getter("Year", [](DateTime* d) { return d->ToCivil().year; })
        .Getter("Month", [](DateTime* d) { return static_cast<int>(d->ToCivil().month); })
        .Getter("Day", [](DateTime* d) { return static_cast<int>(d->ToCivil().day); })
        .Getter("Hour", [](DateTime* d) { return d->ToCivil().hour; })
        .Getter("Minute", [](DateTime* d) { return d->ToCivil().minute; })
        .Getter("Second", [](DateTime* d) { return d->ToCivil().second; })
        .Getter("Millisecond", [](DateTime* d) { return static_cast<int>(d->ToCivil().subSecondTicks / 10'000); })
        // 0 = Sunday; 0001-01-01 was a Monday.
        .Getter("DayOfWeek", [](DateTime* d) { return static_cast<int>((d->ticks / DateTime::kTicksPerDay + 1) % 7); })
        .Method("AddMilliseconds", [](DateTime* d, double v) { return Shared(Added(*d, v, 10'000)); })
        .Method("AddSeconds", [](DateTime* d, double v) { return Shared(Added(*d, v, DateTime::kTicksPerSecond)); })
        .Method("AddMinutes",
                [](DateTime* d, double v) { return Shared(Added(*d, v, 60 * DateTime::kTicksPerSecond)); })
        .Method("AddHours",
                [](DateTime* d, double v) { return Shared(Added(*d, v, 3600 * DateTime::kTicksPerSecond)); })
        .Method("AddDays", [](DateTime* d, double v) { return Shared(Added(*d, v, DateTime::kTicksPerDay)); })
        // Seconds from `other` to this date-time.
        .Method("SecondsSince",
                [](DateTime* d, std::shared_ptr<DateTime> other) {
                    // An empty pointer has to be refused here, before its ticks are read.
                    if (!other) throw lua::BindingError("SecondsSince: DateTime expected");
                    // The difference is taken in whole ticks and only then turned into a double,
                    // so fractions survive: 15,000,000 ticks give 1.5. It is negative when `other`
                    // is later. The kinds are not consulted, so a Local and a Utc value differ by
                    // the zone offset as well.
                    return static_cast<double>(d->ticks - other->ticks) /
                           static_cast<double>(DateTime::kTicksPerSecond);
                })
        .Method("ToBinary", [](DateTime* d) { return d->ToBinary(); })
        .Method("ToString", [](DateTime* d) { return Format(*d); });

    using utils::MemoryStream;
    // A stream starts either empty or with the given bytes, which are moved into it rather than
    // copied again.
    lua::Bind<MemoryStream>(state, "System.IO.MemoryStream")
        .Factory([] { return std::make_shared<MemoryStream>(); })
        .Factory([](std::vector<uint8_t> bytes) { return std::make_shared<MemoryStream>(std::move(bytes)); })
        .Getter("Length", [](MemoryStream* s) { return s->Length(); })
        .Accessor(
            "Position", [](MemoryStream* s) { return s->Position(); },
            [](MemoryStream* s, int64_t p) { s->SetPosition(p); })
        .Method("Write", [](MemoryStream* s, std::vector<uint8_t> bytes) { s->Write(bytes); })
        .Method("WriteByte", [](MemoryStream* s, int b) { s->WriteByte(b); })
        .Method("Read", [](MemoryStream* s, int64_t count) { return s->Read(count); })
        .Method("ReadByte", [](MemoryStream* s) { return s->ReadByte(); })
        .Method("Seek",
                [](MemoryStream* s, int64_t offset, int origin) {
                    // Scripts pass the origin as a plain number, so it is checked before the cast,
                    // which would accept any integer. The cast relies on SeekOrigin using the same
                    // numbering as the message.
                    if (origin < 0 || origin > 2)
                        throw lua::BindingError("Seek: origin is 0 (begin), 1 (current) or 2 (end)");
                    return s->Seek(offset, static_cast<MemoryStream::SeekOrigin>(origin));
                })
        .Method("SetLength", [](MemoryStream* s, int64_t n) { s->SetLength(n); })
        .Method("ToArray", [](MemoryStream* s) { return s->ToArray(); });

    using utils::IntList;
    // Indexing goes through get_Item and set_Item, the method names .NET gives an indexer. ToTable
    // hands over all the items at once.
    lua::Bind<IntList>(state, "System.Collections.Generic.List_int")
        .Factory([] { return std::make_shared<IntList>(); })
        .Factory([](std::vector<int32_t> items) { return std::make_shared<IntList>(std::move(items)); })
        .Getter("Count", [](IntList* l) { return l->Count(); })
        .Method("Add", [](IntList* l, int32_t v) { l->Add(v); })
        .Method("Insert", [](IntList* l, int i, int32_t v) { l->Insert(i, v); })
        .Method("get_Item", [](IntList* l, int i) { return l->Get(i); })
        .Method("set_Item", [](IntList* l, int i, int32_t v) { l->Set(i, v); })
        .Method("IndexOf", [](IntList* l, int32_t v) { return l->IndexOf(v); })
        .Method("Contains", [](IntList* l, int32_t v) { return l->Contains(v); })
        .Method("Remove", [](IntList* l, int32_t v) { return l->Remove(v); })
        .Method("RemoveAt", [](IntList* l, int i) { l->RemoveAt(i); })
        .Method("Clear", [](IntList* l) { l->Clear(); })
        .Method("ToTable", [](IntList* l) { return l->items(); });

    using platform::xml::XmlDocument;
    using platform::xml::XmlNode;
    using platform::xml::XmlReader;
    // The two XPath lookups go through Xml because the expression comes from the script, and a bad
    // one should reach it as a binding error.
    lua::Bind<XmlNode>(state, "System.Xml.XmlNode")
        .Getter("Name", [](XmlNode* n) { return n->Name(); })
        .Accessor(
            "InnerText", [](XmlNode* n) { return n->InnerText(); },
            [](XmlNode* n, std::string t) { n->SetInnerText(t); })
        .Method("GetAttribute", [](XmlNode* n, std::string name) { return n->GetAttribute(name); })
        .Method("SetAttribute", [](XmlNode* n, std::string name, std::string v) { n->SetAttribute(name, v); })
        .Getter("ChildNodes", [](XmlNode* n) { return n->ChildNodes(); })
        .Method("AppendChild", [](XmlNode* n, std::string name) { return n->AppendChild(name); })
        .Method("SelectSingleNode",
                [](XmlNode* n, std::string x) { return Xml([&] { return n->SelectSingleNode(x); }); })
        .Method("SelectNodes", [](XmlNode* n, std::string x) { return Xml([&] { return n->SelectNodes(x); }); })
        .Getter("OuterXml", [](XmlNode* n) { return n->OuterXml(); });
    // Loading, saving and the XPath lookups are wrapped in Xml; the remaining calls go straight to
    // the document.
    lua::Bind<XmlDocument>(state, "System.Xml.XmlDocument")
        .Factory([] { return std::make_shared<XmlDocument>(); })
        .Method("LoadXml", [](XmlDocument* d, std::string text) { Xml([&] { d->LoadXml(text); }); })
        .Method("Load", [](XmlDocument* d, std::string path) { Xml([&] { d->Load(path); }); })
        .Method("Save", [](XmlDocument* d, std::string path) { Xml([&] { d->Save(path); }); })
        .Getter("DocumentElement", [](XmlDocument* d) { return d->DocumentElement(); })
        .Method("CreateRoot", [](XmlDocument* d, std::string name) { return d->CreateRoot(name); })
        .Method("SelectSingleNode",
                [](XmlDocument* d, std::string x) { return Xml([&] { return d->SelectSingleNode(x); }); })
        .Method("SelectNodes", [](XmlDocument* d, std::string x) { return Xml([&] { return d->SelectNodes(x); }); })
        .Getter("OuterXml", [](XmlDocument* d) { return d->OuterXml(); });
    // Create takes the XML text itself, not a path, and builds the reader inside Xml so that an
    // XmlError from the constructor is translated. NodeType reaches scripts as a plain integer, so
    // renumbering the native enum would change what they compare against.
    lua::Bind<XmlReader>(state, "System.Xml.XmlReader")
        .Static("Create", [](std::string text) { return Xml([&] { return std::make_shared<XmlReader>(text); }); })
        .Method("Read", [](XmlReader* r) { return r->Read(); })
        .Getter("NodeType", [](XmlReader* r) { return static_cast<int>(r->nodeType()); })
        .Getter("Name", [](XmlReader* r) { return r->Name(); })
        .Getter("Value", [](XmlReader* r) { return r->Value(); })
        .Getter("Depth", [](XmlReader* r) { return r->Depth(); })
        .Getter("IsEmptyElement", [](XmlReader* r) { return r->IsEmptyElement(); })
        .Method("GetAttribute", [](XmlReader* r, std::string name) { return r->GetAttribute(name); });
}
