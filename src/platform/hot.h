#pragma once
// Marks the code an idle second runs: the wait, the tick, the view's paint
// and the checks around them. Between two ticks the door sleeps for a second,
// and the machine's other work pushes its code out of the caches and the TLB,
// so each page of code a tick touches is a miss. The compiler places hot
// functions together (.text.hot), and a tick then reads a few pages of code
// where it read twenty, scattered over the program.
#define QUBIX_HOT [[gnu::hot]]
