#include "utils/with_timeout.h"
