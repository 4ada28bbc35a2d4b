#pragma once
#include "zelvant_stub.h"
