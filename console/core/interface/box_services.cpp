#include "console/core/interface/box_services.h"

namespace tavir {

BoxServices::BoxServices(const BoxServicesLinks& links)
    : sceneDownload_(links.status, links.modes, links.device, links.port),
      deviceClock_(links.status, links.modes, links.device, links.port, ClockLog(links.workingFolder)),
      wireless_(links.status, links.modes, links.device, links.port) {}

}  // namespace tavir
