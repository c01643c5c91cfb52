#include "console/core/interface/box_services.h"

namespace tavir {

BoxServices::BoxServices(const BoxServicesLinks& links)
    : sceneDownload_(links.status, links.modes, links.device, links.port) {}

}  // namespace tavir
