Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1005] = {
mapId = 1005,
bgName = "bg_snow",
bgHeight = 15,
tileDataList = {
    602,603,1013,1014,1301,1302},
itemDataList = {
    {key=212,x=12,y=2,id=102,type=1,dif=1,exData="a1"},
    {key=304,x=4,y=3,id=201,type=2,dif=1,exData=""},
    {key=407,x=7,y=4,id=1001,type=10,dif=3,exData=""},
    {key=512,x=12,y=5,id=201,type=2,dif=1,exData=""},
    {key=805,x=5,y=8,id=1301,type=13,dif=2,exData="805|806|807|808|809|810|905|1005|1010|1105|1106|1107|1108|1109|1110"},
    {key=910,x=10,y=9,id=1001,type=10,dif=3,exData=""},
    {key=1312,x=12,y=13,id=101,type=1,dif=1,exData=""}
},
fossilList = {
    {key=908,x=8,y=9,id=7,rotate=0,effKeys={908,909,1008,1009},groupId=1},
    {key=306,x=6,y=3,id=8,rotate=90,effKeys={306,307,308},groupId=1},
    {key=301,x=1,y=3,id=6,rotate=0,effKeys={301,302,303,403},groupId=1},
    {key=313,x=13,y=3,id=3,rotate=0,effKeys={313},groupId=2}
},
bigBoomExList = {
    [407] = {306,307,308,406,408,506,507,508},
    [910] = {809,810,811,909,911,1009,1010,1011}
}
}
