// For the file implementations of each system: what both systems' CFile share.
#pragma once
