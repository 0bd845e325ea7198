// The one buffer shared by all meter operations for reply lines and
// communication error texts.
#include "meter/exchange.h"

char ReplyBuf[ReplySize];
