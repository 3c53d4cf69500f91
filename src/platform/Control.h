#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QWidget>

#include <functional>

namespace mirvelo::platform {

// The dispatch interface of a hosted control: every call goes by number.
class Automation {
public:
    virtual ~Automation() = default;
    // A method call; the result is whatever the control answers (often nothing).
    virtual QVariant invoke(int id, const QVariantList& args = {}) = 0;
    // A property read; an invalid QVariant when no value comes back.
    virtual QVariant getProperty(int id) = 0;
    // A property write; false when the control refuses it.
    virtual bool setProperty(int id, const QVariant& value) = 0;
};

// A control hosted out of sight: a hidden child widget of its parent, driven through its
// automation interface.
class Control : public QWidget, public Automation {
    Q_OBJECT
public:
    explicit Control(QWidget* parent);
    using QObject::setProperty;
    using Automation::setProperty;
};

// Makes the control registered under progId as a hidden child of parent. An unknown ProgID
// fails like a control that cannot be created: it throws std::runtime_error naming it.
using ControlFactory = std::function<Control*(QWidget* parent, const QString& progId)>;
Control* createControl(QWidget* parent, const QString& progId);

} // namespace mirvelo::platform
