return { number = 2 }
