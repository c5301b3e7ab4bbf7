#!/bin/sh
if [ "$x" ]; then
  echo "hi"
fi
# done
