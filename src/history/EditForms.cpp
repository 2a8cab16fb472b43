#include "history/EditForms.h"

#include <nlohmann/json.hpp>

#include "platform/Gbk.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

using Json = nlohmann::json;

Json UnitJson(const StoredUnit& unit) {
    return {{"id", unit.id},
            {"name", gbk::ToUtf8(unit.name)},
            {"x", unit.x},
            {"y", unit.y},
            {"type", unit.type}};
}

bool ReadUnit(const Json& j, StoredUnit& unit) {
    if (!j.is_object()) return false;
    const auto id = j.find("id");
    const auto name = j.find("name");
    const auto x = j.find("x");
    const auto y = j.find("y");
    const auto type = j.find("type");
    for (const auto& it : {id, x, y, type}) {
        if (it == j.end() || !it->is_number_integer()) return false;
    }
    if (name == j.end() || !name->is_string()) return false;
    unit = StoredUnit{gbk::FromUtf8(name->get<std::string>()), id->get<int>(), x->get<int>(),
                      y->get<int>(), type->get<int>()};
    return true;
}

Json Parse(const std::string& text) {
    return Json::parse(text, nullptr, false);
}

}  // namespace

std::string RoomForm(const StoredRoom& room) {
    Json units = Json::array();
    for (const StoredUnit& unit : room.units) units.push_back(UnitJson(unit));
    const Json form{{"name", gbk::ToUtf8(room.name)},
                    {"address", protocol::FormatIpv4(room.ip)},
                    {"units", units}};
    return form.dump();
}

bool ParseRoomForm(const std::string& text, StoredRoom& room) {
    const Json j = Parse(text);
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("address") ||
        !j["address"].is_string() || !j.contains("units") || !j["units"].is_array()) {
        return false;
    }
    StoredRoom parsed;
    parsed.name = gbk::FromUtf8(j["name"].get<std::string>());
    if (!protocol::ParseExactDecimalIpv4(j["address"].get<std::string>(), parsed.ip)) return false;
    for (const Json& u : j["units"]) {
        StoredUnit unit;
        if (!ReadUnit(u, unit)) return false;
        parsed.units.push_back(unit);
    }
    room = std::move(parsed);
    return true;
}

std::string UnitForm(const StoredUnit& unit) {
    return UnitJson(unit).dump();
}

bool ParseUnitForm(const std::string& text, StoredUnit& unit) {
    return ReadUnit(Parse(text), unit);
}

std::string PointForm(int x, int y) {
    return Json{{"x", x}, {"y", y}}.dump();
}

bool ParsePointForm(const std::string& text, int& x, int& y) {
    const Json j = Parse(text);
    if (!j.is_object() || !j.contains("x") || !j.contains("y") || !j["x"].is_number_integer() ||
        !j["y"].is_number_integer()) {
        return false;
    }
    x = j["x"].get<int>();
    y = j["y"].get<int>();
    return true;
}

std::string NameForm(const std::string& gbkName) {
    return Json(gbk::ToUtf8(gbkName)).dump();
}

bool ParseNameForm(const std::string& text, std::string& gbkName) {
    const Json j = Parse(text);
    if (!j.is_string()) return false;
    gbkName = gbk::FromUtf8(j.get<std::string>());
    return true;
}

}  // namespace varna
