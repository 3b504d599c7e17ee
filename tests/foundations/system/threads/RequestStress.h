// A stress run of the request manager: producer threads add requests of
// every kind the manager accepts while the serving thread serves them.
// Shared by the unit tests and the ThreadSanitizer build.
#pragma once

#include <string>

// Answers an empty string when every request was served exactly once and
// every owner got its result, else what went wrong.
std::string RunRequestStress(int producers, int requestsPerProducer, int servingStep);
