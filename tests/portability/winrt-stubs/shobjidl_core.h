// The Windows SDK splits shobjidl.h; mingw-w64 has the whole of it under the old name.
#pragma once
#include <shobjidl.h>
