#pragma once

// The networks, numbered as the access-token request's social type.
enum class TSShareNetwork { Facebook = 0, X = 1 };
