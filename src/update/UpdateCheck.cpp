#include "update/UpdateCheck.h"

// The update check is not built yet: it always answers that no newer program exists.
UpdateCheckResult CheckForUpdate(UpdateCheckForm) {
    return {};
}
