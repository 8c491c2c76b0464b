#include "kivo_components/features/directory/directory_screens.h"

#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

namespace kivo::components {

void DirectoryModel::openAssessments() {
    if (!isBound()) return;
    if (auto* nav = navigatorOf(*container())) nav->push(assessmentsRoute());
}

void DirectoryModel::openPrescriptions() {
    if (!isBound()) return;
    if (auto* nav = navigatorOf(*container())) nav->push(prescriptionsRoute());
}

}  // namespace kivo::components
