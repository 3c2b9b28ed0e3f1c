// The layer-shell protocol's generated client code, made includable from C++: one of its requests
// names an argument "namespace".
#pragma once
#define namespace name_space
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
