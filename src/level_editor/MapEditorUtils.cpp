// Level editor helpers: file paths, tile keys, scene positions and Lua table texts.
#include "level_editor/MapEditorUtils.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>

#include "platform/engine/Application.h"

namespace MapEditor {

using platform::OrderedJson;

namespace {

std::string DataPathJoin(const std::string& relative) {
    return (std::filesystem::path(platform::Application::dataPath) / relative).string();
}

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void AppendInt(std::string& out, long long v) { fmt::format_to(std::back_inserter(out), "{}", v); }

// Step 1: the compact JSON text of the tree, with strings escaped so that Lua reads them back.
void AppendCompact(std::string& out, const OrderedJson& j) {
    switch (j.type()) {
        case OrderedJson::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (!first) out += ',';
                first = false;
                out += '"';
                MapEditorUtils::AppendLuaStringBody(out, it.key());
                out += "\":";
                AppendCompact(out, it.value());
            }
            out += '}';
            break;
        }
        case OrderedJson::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& e : j) {
                if (!first) out += ',';
                first = false;
                AppendCompact(out, e);
            }
            out += ']';
            break;
        }
        case OrderedJson::value_t::string:
            out += '"';
            MapEditorUtils::AppendLuaStringBody(out, j.get_ref<const std::string&>());
            out += '"';
            break;
        case OrderedJson::value_t::number_integer: AppendInt(out, j.get<std::int64_t>()); break;
        // Kept apart from the signed case: a value above the signed 64-bit maximum would come out
        // negative there.
        case OrderedJson::value_t::number_unsigned:
            fmt::format_to(std::back_inserter(out), "{}", j.get<std::uint64_t>());
            break;
        default:  // floats, booleans and null as JSON writes them; Lua reads all three
            out += j.dump();
            break;
    }
}

// Steps 2 and 3 over the whole text: brackets become braces, and "word": becomes word=.
std::string LuaTableOf(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    const size_t n = json.size();
    for (size_t i = 0; i < n;) {
        char c = json[i];
        if (c == '"') {
            size_t j = i + 1;
            while (j < n && IsWordChar(json[j])) ++j;
            // Only a quoted run of word characters directly followed by a colon is a field name:
            // "bgHeight":12 becomes bgHeight=12, while the value in "a":"b" keeps its quotes
            // because no colon follows it. A text holding "hi": was written as \"hi\": by the
            // first pass, so the run stops at the backslash and nothing matches.
            if (j > i + 1 && j + 1 < n && json[j] == '"' && json[j + 1] == ':') {
                out.append(json, i + 1, j - i - 1);
                out += '=';
                i = j + 2;
                continue;
            }
        }
        out += c == '[' ? '{' : c == ']' ? '}' : c;
        ++i;
    }
    return out;
}

}  // namespace

std::string MapEditorUtils::GetMapJsonPath(const std::string& mapId) {
    return DataPathJoin(fmt::format("MapEditor/Config/map_{0}.json", mapId));
}

std::string MapEditorUtils::GetMapLuaPath(const std::string& mapId) {
    return DataPathJoin(fmt::format("lua/Config/MapConfig/map_{0}.lua", mapId));
}

// Keys are unique only for columns 0 to 99: (5, 3) gives 305, but (100, 0) and (0, 1) both give
// 100.
int MapEditorUtils::GetTileKey(int x, int y) {
    // 32-bit wrap-around rather than undefined overflow for keys far outside the grid.
    return static_cast<int>(static_cast<std::uint32_t>(x) + 100u * static_cast<std::uint32_t>(y));
}

// A 2 x 1 rectangle at (3, 1) is centred half a tile to the right of cell 3's own position: px =
// tileWidth * (3.5 - lineDX), py = 0.5 * tileHight.
glm::vec3 MapEditorUtils::GetObjPos(int x, int y, int width, int height) {
    float px = MapEditorCfg::tileWidth * ((width - 1) * 0.5f + (x - MapEditorCfg::lineDX));
    float py = ((y - 0.5f) + (height - 1) * 0.5f) * MapEditorCfg::tileHight;
    return {px, py, 0.0f};
}

void MapEditorUtils::GetTileByPos(float X, float Y, int& x, int& y) {
    // A cell's own position divides back to its whole column number; the small addend keeps a
    // quotient rounded to just under 3 from flooring to column 2.
    x = static_cast<int>(std::floor(X / MapEditorCfg::tileWidth + MapEditorCfg::lineDX + 0.00001f));
    y = static_cast<int>(std::floor(Y / MapEditorCfg::tileHight + 0.5f));
}

std::string MapEditorUtils::Obj2LuaStr(const OrderedJson& record) {
    std::string json;
    AppendCompact(json, record);
    return LuaTableOf(json);
}

std::string MapEditorUtils::List2LuaStr(const std::vector<int>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        AppendInt(out, list[i]);
    }
    return out;
}

PathType MapEditorUtils::GetPathType(MapItemType type) {
    return type == MapItemType::Obstacle || type == MapItemType::SpObstacle ? PathType::MapStatic : PathType::MapItem;
}

void MapEditorUtils::AppendLuaStringBody(std::string& out, std::string_view text) {
    for (char ch : text) {
        // Unsigned, because where char is signed a UTF-8 byte such as 0xE4 would be negative, pass
        // the test below 0x20 and be escaped as a control character.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20 || c == 0x7f)
                    fmt::format_to(std::back_inserter(out), "\\{:03d}",
                                   c);  // three digits: never joins a digit after it
                else
                    out += ch;
        }
    }
}

}  // namespace MapEditor
