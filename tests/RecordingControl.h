#pragma once

// A media-player control that plays nothing and records every call made to it, for the tests of
// the music player and of the play canvas.

#include "platform/Control.h"

#include <QStringList>
#include <QThread>
#include <QVariant>

#include <memory>

// What the control was asked, in order. It outlives the control, so a call that reaches a
// destroyed control shows up after "destroyed".
struct CallLog {
    QStringList calls;
    bool offUiThread = false;

    qsizetype count(const QString& call) const { return calls.count(call); }
};

inline QString describeValue(const QVariant& value)
{
    return QString::fromLatin1(value.typeName()) + ':' + value.toString();
}

class RecordingControl : public mirvelo::platform::Control {
public:
    RecordingControl(QWidget* parent, std::shared_ptr<CallLog> log)
        : Control(parent)
        , log(std::move(log))
    {
    }
    ~RecordingControl() override { this->log->calls << "destroyed"; }

    QVariant invoke(int id, const QVariantList& args) override
    {
        QString call = QStringLiteral("invoke %1").arg(id);
        for (const QVariant& arg : args)
            call += ' ' + describeValue(arg);
        record(call);
        return {};
    }
    QVariant getProperty(int id) override
    {
        record(QStringLiteral("get %1").arg(id));
        return playState;
    }
    bool setProperty(int id, const QVariant& value) override
    {
        record(QStringLiteral("set %1 %2").arg(id).arg(describeValue(value)));
        return true;
    }

    // What the control answers when its play state is read.
    QVariant playState = 0;

private:
    void record(const QString& call)
    {
        if (QThread::currentThread() != thread())
            log->offUiThread = true;
        log->calls << call;
    }

    std::shared_ptr<CallLog> log;
};

// The calls as the log spells them.
namespace calls {
const QString init = QStringLiteral("set 1017 bool:false");
const QString play = QStringLiteral("invoke 2001");
const QString suspend = QStringLiteral("invoke 2002");
const QString stop = QStringLiteral("invoke 2003");
const QString readState = QStringLiteral("get 1068");
inline QString open(const QString& path)
{
    return QStringLiteral("invoke 2010 QString:") + path;
}
} // namespace calls
