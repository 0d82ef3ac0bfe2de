// A file of a higher layer, read from below.
#pragma once
