#include "dbui/sound_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include "platform/base/file.h"

namespace dbui {

namespace {

SoundSinkFactory& InstalledFactory() {
    static SoundSinkFactory factory;
    return factory;
}

// The device's sample format for a WAV format; Unknown when the device has none for it.
QAudioFormat::SampleFormat SampleFormatOf(const WaveFormat& format) {
    if (format.formatTag == kWaveFormatFloat && format.bitsPerSample == 32) {
        return QAudioFormat::Float;
    }
    if (format.formatTag != kWaveFormatPcm) {
        return QAudioFormat::Unknown;
    }
    switch (format.bitsPerSample) {
        case 8:
            return QAudioFormat::UInt8;
        case 16:
            return QAudioFormat::Int16;
        case 32:
            return QAudioFormat::Int32;
        default:
            return QAudioFormat::Unknown;
    }
}

class DeviceSoundSink final : public SoundSink {
  public:
    ~DeviceSoundSink() override { Stop(); }

    bool Play(const WaveSound& sound, std::function<void()> done) override {
        Stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        const QAudioFormat::SampleFormat sampleFormat = SampleFormatOf(sound.format);
        if (device.isNull() || sampleFormat == QAudioFormat::Unknown) {
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(static_cast<int>(sound.format.sampleRate));
        format.setChannelCount(sound.format.channels);
        format.setSampleFormat(sampleFormat);
        if (!device.isFormatSupported(format)) {
            return false;
        }
        bytes_ = QByteArray(reinterpret_cast<const char*>(sound.samples.data()),
                            static_cast<qsizetype>(sound.samples.size()));
        buffer_ = std::make_unique<QBuffer>(&bytes_);
        buffer_->open(QIODevice::ReadOnly);
        sink_ = std::make_unique<QAudioSink>(device, format);
        done_ = std::move(done);
        QObject::connect(sink_.get(), &QAudioSink::stateChanged, sink_.get(),
                         [this](QAudio::State state) {
                             // Idle: everything was played; Stopped: the device gave up.
                             if (state == QAudio::IdleState || state == QAudio::StoppedState) {
                                 Finish();
                             }
                         });
        sink_->start(buffer_.get());
        // A device that refuses at open may stop inside start(): Finish has then run already.
        if (sink_ == nullptr) {
            return false;
        }
        if (sink_->error() != QAudio::NoError) {
            Stop();
            return false;
        }
        return true;
    }

    void Stop() override {
        done_ = nullptr;
        Release();
    }

    bool IsPlaying() const override { return sink_ != nullptr; }

  private:
    void Finish() {
        std::function<void()> done = std::move(done_);
        done_ = nullptr;
        // The sink is inside its own signal: it goes once control is back in the event loop.
        if (sink_ != nullptr) {
            sink_->disconnect();
            sink_.release()->deleteLater();
        }
        buffer_.reset();
        if (done) {
            done();
        }
    }

    void Release() {
        if (sink_ != nullptr) {
            sink_->disconnect();
            sink_->stop();
            sink_.reset();
        }
        buffer_.reset();
    }

    QByteArray bytes_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
    std::function<void()> done_;
};

}  // namespace

std::unique_ptr<SoundSink> MakeDeviceSoundSink() {
    return std::make_unique<DeviceSoundSink>();
}

std::unique_ptr<SoundSink> MakeSoundSink() {
    if (InstalledFactory()) {
        return InstalledFactory()();
    }
    return MakeDeviceSoundSink();
}

ScopedSoundSinkFactory::ScopedSoundSinkFactory(SoundSinkFactory factory)
    : previous_(std::move(InstalledFactory())) {
    InstalledFactory() = std::move(factory);
}

ScopedSoundSinkFactory::~ScopedSoundSinkFactory() {
    InstalledFactory() = std::move(previous_);
}

bool PlayWaveFile(SoundSink& sink, const std::string& path, std::function<void()> done) {
    const auto bytes = base::ReadFileBytes(path);
    WaveSound sound;
    if (!bytes || !ParseWave(*bytes, sound, nullptr)) {
        return false;
    }
    return sink.Play(sound, std::move(done));
}

}  // namespace dbui
