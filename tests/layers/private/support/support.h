#include "kernel/kernel_internal.h"
