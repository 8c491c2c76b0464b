#include "platform/navigation/navigator.h"

#include <QUrl>
#include <QtGlobal>

#include <algorithm>

namespace kivo::platform {

QVariantMap qmlArguments(const QVariantMap& arguments) {
    QVariantMap out = arguments;
    for (auto it = out.begin(); it != out.end(); ++it) {
        const int type = it.value().typeId();
        if (type == QMetaType::LongLong || type == QMetaType::ULongLong)
            it.value() = it.value().toString();
    }
    return out;
}

RouteListModel::RouteListModel(Navigator* navigator) : QAbstractListModel(navigator), navigator_(navigator) {}

int RouteListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : navigator_->depth();
}

QVariant RouteListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= navigator_->depth()) return {};
    const auto& entry = navigator_->entries_[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case NameRole:
            return entry.route.name;
        case KindRole:
            return int(entry.route.kind);
        case KindNameRole:
            return routeKindName(entry.route.kind);
        case ComponentUrlRole:
            return entry.route.componentUrl;
        case ArgumentsRole:
            return entry.route.arguments;
        case ScreenArgumentsRole:
            return qmlArguments(entry.route.arguments);
        case IndexRole:
            return index.row();
        case IsTopRole:
            return index.row() == navigator_->depth() - 1;
        case RouteIdRole:
            return entry.id;
        case EnteringRole:
            return entry.entering;
        case IsPageRole:
            return entry.route.kind == RouteKind::page;
        case FadesInRole:
            return entry.route.kind == RouteKind::dialog || entry.route.kind == RouteKind::bottomSheet;
        case CoveredRole:
            for (int i = index.row() + 1; i < navigator_->depth(); ++i)
                if (navigator_->entries_[std::size_t(i)].route.kind == RouteKind::page) return true;
            return false;
        default:
            return {};
    }
}

QHash<int, QByteArray> RouteListModel::roleNames() const {
    return {
        {NameRole, "name"},
        {KindRole, "kind"},
        {KindNameRole, "kindName"},
        {ComponentUrlRole, "componentUrl"},
        {ArgumentsRole, "arguments"},
        {ScreenArgumentsRole, "screenArguments"},
        {IndexRole, "index"},
        {IsTopRole, "isTop"},
        {RouteIdRole, "routeId"},
        {CoveredRole, "covered"},
        {EnteringRole, "entering"},
        {IsPageRole, "isPage"},
        {FadesInRole, "fadesIn"},
    };
}

Navigator::Navigator(QObject* parent) : QObject(parent), model_(new RouteListModel(this)) {}

Navigator::~Navigator() {
    // Views lose the model first, so none of them reads a stack that is going away.
    delete model_;
    model_ = nullptr;
    auto entries = std::move(entries_);
    entries_.clear();
    for (auto& entry : entries) entry.done.complete(QVariant());
}

QCoro::Task<QVariant> Navigator::append(Route route) {
    const int row = depth();
    model_->beginInsertRows(QModelIndex(), row, row);
    entries_.push_back(Entry{std::move(route), nextId_++, {}});
    auto task = entries_.back().done.wait();
    model_->endInsertRows();
    return task;
}

std::vector<Navigator::Entry> Navigator::removeFrom(int first) {
    std::vector<Entry> removed;
    if (first >= depth()) return removed;
    model_->beginRemoveRows(QModelIndex(), first, depth() - 1);
    while (depth() > first) {
        removed.push_back(std::move(entries_.back()));
        entries_.pop_back();
    }
    model_->endRemoveRows();
    return removed;
}

void Navigator::topChanged(int oldTop) {
    // Only the row that stayed can have changed its isTop; any row may be covered or not.
    if (oldTop >= 0 && oldTop < depth()) {
        const auto index = model_->index(oldTop);
        emit model_->dataChanged(index, index, {RouteListModel::IsTopRole});
    }
    if (depth() > 0)
        emit model_->dataChanged(model_->index(0), model_->index(depth() - 1),
                                 {RouteListModel::CoveredRole});
}

QCoro::Task<QVariant> Navigator::push(Route route) {
    const int oldTop = depth() - 1;
    auto task = append(std::move(route));
    topChanged(oldTop);
    emit routesChanged();
    return task;
}

QCoro::Task<QVariant> Navigator::replace(Route route, QVariant replacedResult) {
    if (entries_.empty()) return push(std::move(route));
    auto removed = removeFrom(depth() - 1);
    auto task = append(std::move(route));
    topChanged(-1);
    emit routesChanged();
    for (auto& entry : removed) entry.done.complete(replacedResult);
    return task;
}

QCoro::Task<QVariant> Navigator::reset(Route route) {
    auto removed = removeFrom(0);
    auto task = append(std::move(route));
    emit routesChanged();
    for (auto& entry : removed) entry.done.complete(QVariant());
    return task;
}

bool Navigator::pop(const QVariant& result) {
    if (entries_.empty()) return false;
    if (depth() == 1) {
        emit closeRequested();
        return false;
    }
    auto removed = removeFrom(depth() - 1);
    topChanged(depth() - 1);
    emit routesChanged();
    removed.front().done.complete(result);
    return true;
}

void Navigator::popUntil(const QString& routeName) {
    if (entries_.empty()) return;
    int keep = 0;  // index of the route that ends on top
    for (int i = depth() - 1; i >= 0; --i) {
        if (entries_[std::size_t(i)].route.name == routeName) {
            keep = i;
            break;
        }
    }
    if (keep == depth() - 1) return;
    auto removed = removeFrom(keep + 1);
    topChanged(keep);
    emit routesChanged();
    for (auto& entry : removed) entry.done.complete(QVariant());
}

bool Navigator::canPop() const { return depth() > 1; }

void Navigator::entranceFinished(quint64 routeId) {
    for (int i = 0; i < depth(); ++i) {
        auto& entry = entries_[std::size_t(i)];
        if (entry.id != routeId) continue;
        if (!entry.entering) return;
        entry.entering = false;
        const auto index = model_->index(i);
        emit model_->dataChanged(index, index, {RouteListModel::EnteringRole});
        emit routesChanged();
        return;
    }
}

bool Navigator::entering() const { return !entries_.empty() && entries_.back().entering; }

bool Navigator::acceptsActionFrom(quint64 routeId) const {
    if (routeId == 0) return true;
    return isTopRoute(routeId) && !entries_.back().entering;
}

bool Navigator::isTopRoute(quint64 routeId) const {
    return routeId != 0 && !entries_.empty() && entries_.back().id == routeId;
}

bool Navigator::pushRoute(const QVariantMap& map) {
    QString error;
    auto route = Route::fromVariantMap(map, &error);
    if (!route) {
        qWarning("Navigator: not pushed: %s", qPrintable(error));
        return false;
    }
    push(std::move(*route));
    return true;
}

bool Navigator::replaceRoute(const QVariantMap& map) {
    QString error;
    auto route = Route::fromVariantMap(map, &error);
    if (!route) {
        qWarning("Navigator: not replaced: %s", qPrintable(error));
        return false;
    }
    replace(std::move(*route));
    return true;
}

QStringList Navigator::routeNames() const {
    QStringList names;
    names.reserve(depth());
    for (const auto& entry : entries_) names.append(entry.route.name);
    return names;
}

QString Navigator::topRouteName() const { return entries_.empty() ? QString() : entries_.back().route.name; }

const Route* Navigator::top() const { return entries_.empty() ? nullptr : &entries_.back().route; }

Route Navigator::routeAt(int index) const {
    if (index < 0 || index >= depth()) return {};
    return entries_[std::size_t(index)].route;
}

}  // namespace kivo::platform
