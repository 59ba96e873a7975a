#include "hall/GlobalAttemper.h"
