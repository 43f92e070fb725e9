// Expected texts computed independently of the program: integer arithmetic on a float's bits.
#pragma once

#include <cstdint>
#include <string>

// The "%.2f" text of any float, rounded half away from zero on its exact value; "inf", "nan" with
// a minus sign when the sign bit is set.
std::string ExactTwoDecimals(float value);

// The engineering value of a count as the converter scales it: the float nearest to
// count x 500 / 4095, found by integer comparisons.
float EngineeringValue(std::uint16_t count);
