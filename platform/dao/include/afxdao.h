#pragma once
// Database access classes over SQLite files.
#include "dao/olevariant.h"
#include "dao/daoexception.h"
#include "dao/daofilter.h"
#include "dao/daodatabase.h"
#include "dao/daorecordset.h"
