#include "hall/program/GlobalAttemper.h"
