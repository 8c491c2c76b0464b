#pragma once
// The C++ side of the directory (route "directory", DirectoryPage.qml): its two picture
// cards push the assessments or the prescriptions on top of it.

#include "state/qml_screen.h"

#include <QtQml/qqmlregistration.h>

namespace kivo::components {

class DirectoryModel : public state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT

public:
    using ScreenModel::ScreenModel;

    Q_INVOKABLE void openAssessments();
    Q_INVOKABLE void openPrescriptions();

protected:
    void bind() override {}
};

}  // namespace kivo::components
