#pragma once
// The video of VideoSliderValues: a controller of its own, made for the cached file of the
// URL when there is one, else for the network URL (then the file is fetched into the cache
// once the video is ready). It never plays: it shows the frame of the chosen second.
//
//   VideoSliderPlayer { id: p; url: videoUrl; videoSink: output.videoSink }
//   p.view          MediaView.Loading until the video is ready, then .Video (.Empty if it
//                   failed); QML binds to p.showsVideo / p.showsEmpty
//   p.boxHeight     the height of the video's box for p.boxWidth
//   p.sliderMax     the duration in whole seconds
//   p.aspectRatio   width / height of the picture
//   p.release(v)    the answer text for a release at v; shows that second's frame
//   p.follow(v)     during a drag: the video follows the handle (SeekThrottle)
//   p.initialValue  a stored answer (whole seconds as text): the first frame shown is that
//                   second's, and startValue is where the handle starts
//
// The controller is disposed with the element.

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/common_widgets/media/media_views.h"
#include "kivo_components/features/assessment_inputs/answer_rules.h"

#include "state/qml_screen.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

#include <cstdint>

namespace kivo::components {

class VideoSliderPlayer : public VideoMediaModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::MediaView::Value view READ view NOTIFY changed)
    Q_PROPERTY(bool showsVideo READ showsVideo NOTIFY changed)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY changed)
    Q_PROPERTY(qreal boxWidth READ boxWidth WRITE setBoxWidth NOTIFY changed)
    Q_PROPERTY(qreal boxHeight READ boxHeight NOTIFY changed)
    Q_PROPERTY(int sliderMax READ sliderMax NOTIFY changed)
    Q_PROPERTY(qint64 position READ position NOTIFY changed)
    Q_PROPERTY(bool playsLocalFile READ playsLocalFile NOTIFY changed)
    Q_PROPERTY(QString initialValue READ initialValue WRITE setInitialValue NOTIFY changed)
    Q_PROPERTY(qreal startValue READ startValue NOTIFY changed)
    // Seeks made while the handle was dragged (for tests and the tour).
    Q_PROPERTY(int dragSeeks READ dragSeeks NOTIFY changed)

public:
    explicit VideoSliderPlayer(QObject* parent = nullptr);
    ~VideoSliderPlayer() override;

    MediaView::Value view() const;
    bool showsVideo() const { return view() == MediaView::Video; }
    bool showsEmpty() const { return view() == MediaView::Empty; }
    int sliderMax() const;
    qint64 position() const;
    bool playsLocalFile() const;

    qreal boxWidth() const { return boxWidth_; }
    void setBoxWidth(qreal w);
    // The video at its own aspect ratio (at most 420 high; 16:9 until it is known), 200 for
    // the empty view, nothing while loading.
    qreal boxHeight() const;
    // The answer for a release at v (its whole second, in decimal); moves the video there.
    Q_INVOKABLE QString release(qreal v);
    // The handle is being dragged at v: the video shows that second (nothing is reported).
    Q_INVOKABLE void follow(qreal v);

    QString initialValue() const { return initialValue_; }
    void setInitialValue(const QString& v);
    qreal startValue() const;
    int dragSeeks() const { return dragSeeks_; }

    // Steps of the preparation (called by its coroutine).
    void adopt(std::uint64_t generation, VideoControllerPtr controller);
    void prepared(std::uint64_t generation, bool ok);

protected:
    // Without a container the video still streams.
    void start() override;
    void controllerChanged() override;

private:
    void seekTo(std::int64_t ms);

    qreal boxWidth_ = 0;
    bool failed_ = false;
    std::uint64_t generation_ = 0;
    QString initialValue_;
    SeekThrottle throttle_;
    std::int64_t seekTarget_ = -1;
    int dragSeeks_ = 0;
    QTimer seekWatch_;  // a seek that never reports its position counts as landed after this
};

}  // namespace kivo::components
