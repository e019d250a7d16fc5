/*
 * Hands a job's uncaught exception over to TqNorm's error reporting.
 */
#include "norm/Polling.h"

#include "norm/TqNorm.h"

void pollingDetail::reportFailure(std::exception_ptr error) {
    TqNorm::reportUncaught(std::move(error));
}
