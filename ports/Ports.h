// Every port, multiport variant and stream model of the library.
#pragma once

#include "ports/FennixConnectors.h"
#include "ports/SignalSelector.h"
#include "ports/SolidPort.h"
#include "ports/StreamPorts.h"
