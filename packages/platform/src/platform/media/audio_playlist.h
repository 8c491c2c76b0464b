#pragma once
// The source of an AudioPlayer: a list of audio URLs that may grow (and be emptied) while
// the player plays it. URLs are kept as given; an empty or unplayable one is skipped by
// the player.

#include <QObject>
#include <QUrl>

#include <vector>

namespace kivo::platform {

class AudioPlaylist : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void append(const QUrl& url);
    void clear();
    int size() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    QUrl at(int index) const;
    const std::vector<QUrl>& items() const { return items_; }

signals:
    void appended(int index);
    void cleared();

private:
    std::vector<QUrl> items_;
};

}  // namespace kivo::platform
