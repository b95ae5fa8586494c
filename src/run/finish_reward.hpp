#pragma once
// What the finish pays: the pile notes times the multiplier of the highest
// step the rider lit on the rise.

// pileNotes x multiplier, rounded to the nearest whole note. Nothing for an
// empty (or negative) pile or a multiplier that is not above 0 (NaN
// included); saturates at the largest long long instead of overflowing.
long long FinishReward(long long pileNotes, float multiplier);
