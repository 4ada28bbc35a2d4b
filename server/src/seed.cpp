#include "seed.h"

namespace zs {

int seedDemoData(Storage&, int64_t, int64_t) {
    return 0;
}

}  // namespace zs
