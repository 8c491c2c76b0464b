#include "platform/record.h"

namespace kivo::platform {

QVariant jsonToVariant(const ordered_json& j) {
    switch (j.type()) {
        case ordered_json::value_t::null:
        case ordered_json::value_t::discarded:
            return QVariant();
        case ordered_json::value_t::boolean:
            return QVariant(j.get<bool>());
        case ordered_json::value_t::number_integer:
            return QVariant::fromValue(j.get<qint64>());
        case ordered_json::value_t::number_unsigned:
            return QVariant::fromValue(j.get<quint64>());
        case ordered_json::value_t::number_float:
            return QVariant(j.get<double>());
        case ordered_json::value_t::string:
            return QVariant(QString::fromStdString(j.get<std::string>()));
        case ordered_json::value_t::array: {
            QVariantList list;
            for (const auto& e : j) list.push_back(jsonToVariant(e));
            return list;
        }
        case ordered_json::value_t::object: {
            QVariantMap map;
            for (const auto& [k, e] : j.items()) map.insert(QString::fromStdString(k), jsonToVariant(e));
            return map;
        }
        case ordered_json::value_t::binary:
            return QVariant();
    }
    return QVariant();
}

}  // namespace kivo::platform
